/*
 * Converts ratings between half stars and the stored per mille, and draws them as half-star
 * pictures on a window. StarsSetting gives the length of the scale, ReadPerMille and
 * PerMilleToHalfStars lead from a stored text to a number of half stars, and HalfStarsToPerMille
 * leads back. GetStars takes the finished number and lights the images up to it.
 */
#include "editorparts/Ratings.h"

#include "editorparts/EditorImages.h"
#include "core/ErrorTrap.h"
#include "store/Module.h"
#include "store/Settings.h"

#include <QLabel>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace sc {

namespace {

constexpr int kTwipsPerPixel = 15;

// The four half-star pictures: the main window's when it shows them, else
// the same drawings made here (the settings preview, tests).
QPixmap starPicture(const Module& m, bool left, bool lit)
{
    static const char* const names[2][2] = {{"img_StarRightGhost", "img_StarRight"},
                                            {"img_StarLeftGhost", "img_StarLeft"}};
    // A missing label or an empty pixmap falls through to the drawn picture.
    if (m.MainWindow) {
        if (auto* img = m.MainWindow->findChild<QLabel*>(QString::fromLatin1(names[left][lit]))) {
            const QPixmap pm = img->pixmap();
            if (!pm.isNull())
                return pm;
        }
    }
    return editors::images::starHalf(left, !lit);
}

} // namespace

int StarsSetting(const Module& m)
{
    long long n = settingInt(m, QStringLiteral("Stars"));
    if (n == 0)
        n = kStarsDefault;
    // A scale holds whole stars: two half stars each.
    return int(std::clamp<long long>(n, kStarsMin, kStarsMax)) / 2 * 2;
}

long long RoundHalfEven(long long num, long long den)
{
    const long long q = num / den;
    // Doubling the remainder finds an exact half without fractions: 5 / 2 stays at 2, 7 / 2 goes
    // up to 4.
    const long long twice = 2 * (num % den);
    if (twice > den || (twice == den && (q % 2) != 0))
        return q + 1;
    return q;
}

int HalfStarsToPerMille(int halfStars, int n)
{
    if (n <= 0)
        return 0;
    const int h = std::clamp(halfStars, 0, n);
    // 5 half stars of 8 give 625; PerMilleToHalfStars turns 625 back into 5000 / 1000 = 5.
    return int(RoundHalfEven(1000LL * h, n));
}

int PerMilleToHalfStars(int perMille, int n)
{
    if (n <= 0)
        return 0;
    const int stored = std::clamp(perMille, 0, 1000);
    return std::clamp(int(RoundHalfEven(1LL * stored * n, 1000)), 0, n);
}

int ReadPerMille(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Texts such as "nan" or "inf" can convert successfully, so they are ruled out separately.
    if (!ok || !std::isfinite(v))
        return 0;
    // Clamped while still a double, because casting a value outside the range of int is undefined.
    return int(std::clamp(std::round(v), 0.0, 1000.0));
}

void GetStars(Module& m, int n, int rating, QWidget* window, bool reposition)
{
    platform::ErrorTrap::Scope trace("Module", "GetStars");
    if (!window)
        return;
    const QPixmap pictures[2][2] = {{starPicture(m, false, false), starPicture(m, false, true)},
                                    {starPicture(m, true, false), starPicture(m, true, true)}};
    QLabel* last = nullptr;
    for (int i = 1; i <= n; ++i) {
        auto* img = window->findChild<QLabel*>(QStringLiteral("img_Star(%1)").arg(i));
        if (!img)
            continue;
        // Odd images are left halves, even ones right halves: a rating of 3 lights one whole star
        // and the left half of the next.
        const bool left = (i % 2) == 1;
        img->setPixmap(pictures[left][i <= rating]);
        img->setVisible(true);
        last = img;
    }
    if (!reposition || !last)
        return;
    auto* switcher = window->findChild<QWidget*>(QStringLiteral("tlb_RatingSwitch"));
    auto* category = window->findChild<QWidget*>(QStringLiteral("cmb_Stars"));
    if (switcher) {
        // The switcher moves first, since the category box is placed from its new position: 12
        // pixels past the last image's left edge, then 30 further.
        switcher->move(last->x() + 180 / kTwipsPerPixel, switcher->y());
        if (category)
            category->move(switcher->x() + 450 / kTwipsPerPixel, category->y());
    }
}

} // namespace sc
