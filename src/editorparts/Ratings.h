#pragma once
// Half-star ratings: the titles store per mille of the full scale, the
// screen shows half stars on a scale of "Stars" half stars.

#include <QString>

class QWidget;

namespace sc {

struct Module;

// Shortest and longest scale the settings allow, in half stars.
inline constexpr int kStarsMin = 6;
inline constexpr int kStarsMax = 20;
inline constexpr int kStarsDefault = 8;

// The setting "Stars" as an even number within 6..20; missing, unreadable
// or 0 gives 8, an odd number the even one below it.
int StarsSetting(const Module& m);

// num / den rounded to the nearest whole number, an exact half to the even
// neighbour (den > 0, num >= 0).
long long RoundHalfEven(long long num, long long den);

// Half stars on a scale of n to the stored per mille, and back; both keep
// their results within the scale.
int HalfStarsToPerMille(int halfStars, int n);
int PerMilleToHalfStars(int perMille, int n);

// A stored rating field as per mille: a text that is no number reads as 0,
// the result is kept within 0..1000.
int ReadPerMille(const QString& text);

// Draws `rating` half stars on a scale of n on the images "img_Star(1)".. of
// `window`; with reposition, moves "tlb_RatingSwitch" and "cmb_Stars" to
// follow the last star. Images above n are left as they are.
void GetStars(Module& m, int n, int rating, QWidget* window, bool reposition);

} // namespace sc
