#pragma once
// The four preference records (column layouts, pick lists, standards,
// Send-To list). Each keeps the exact bytes of its record file, so bytes
// nobody touches are written back as they were read; the accessors address
// the fixed-width fields by name. A record starts as all zero bytes: every
// field empty, every width 0.

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace sc {

struct Module;

// One stored field of a record: where it starts and how many bytes it has.
struct RecordField {
    int offset = 0;
    int length = 0;
};

// ---------------------------------------------------------------- Columns

enum class ColumnArray { All, Tape, LD, DVD, Rent, Customers };

// "Data01.kll": one record of six arrays of column entries (name 25
// characters, width 16-bit twips). Entry 0 of each array is stored but not used.
struct ColumnsRecord {
public:
    static constexpr int Length = 7155;
    static constexpr int EntryLength = 27;
    static constexpr int NameWidth = 25;

    // Entries stored per array (0..n-1) and the last one in use.
    static int entryCount(ColumnArray a);
    static int lastEntry(ColumnArray a);
    static int arrayOffset(ColumnArray a);
    static int entryOffset(ColumnArray a, int entry);   // -1 outside the array
    // "All", "Tape", "LD", "DVD", "Rent", "Customers".
    static std::optional<ColumnArray> arrayByName(const QString& name);
    // A width in twips as the 16-bit field holds it: rounded, kept within 0..32767.
    static qint16 clampWidth(double twips);

    QString name(ColumnArray a, int entry) const;      // trimmed; empty when the entry is unused
    QString rawName(ColumnArray a, int entry) const;   // all 25 characters as stored
    bool setName(ColumnArray a, int entry, const QString& name);
    bool setNul(ColumnArray a, int entry);
    bool isEmpty(ColumnArray a, int entry) const;
    qint16 width(ColumnArray a, int entry) const;
    bool setWidth(ColumnArray a, int entry, double twips);

    const QByteArray& bytes() const { return bytes_; }
    QByteArray& bytes() { return bytes_; }
    static const std::vector<RecordField>& fields();

private:
    QByteArray bytes_ = QByteArray(Length, '\0');
};

// ---------------------------------------------------------------- Values

// "Data02.kll": 18 pick lists of slots 0..30 (1..30 used). A Status slot is
// a StatusValue: Text 30, Color 15 (decimal colour number, red in the low
// byte), Bold 16-bit (-1 bold, 0 normal).
struct ValuesRecord {
public:
    static constexpr int Length = 15872;
    static constexpr int SlotCount = 31;
    static constexpr int LastSlot = 30;
    static constexpr int StatusTextWidth = 30;
    static constexpr int StatusColorWidth = 15;
    static constexpr int StatusLength = 47;

    // The 18 list names in stored order ("Genre", ..., "SP / EP", ..., "Retailer").
    static const QStringList& listNames();
    static int listIndex(const QString& name);        // exact name; -1 when unknown
    static int slotWidth(const QString& list);        // text width (30 for Status); 0 when unknown
    static int listOffset(const QString& list);       // -1 when unknown
    static int slotOffset(const QString& list, int slot);   // -1 when unknown or out of 0..30

    // Text of slot k (for Status: its Text field).
    QString value(const QString& list, int slot) const;      // trimmed; empty when the slot is empty
    QString rawValue(const QString& list, int slot) const;   // the stored width
    bool setValue(const QString& list, int slot, const QString& text);
    bool setNul(const QString& list, int slot);
    bool isEmpty(const QString& list, int slot) const;
    // The non-empty values of slots 1..30, in slot order.
    QStringList values(const QString& list) const;

    // StatusValue fields of Status slot k.
    QString statusText(int slot) const { return value(QStringLiteral("Status"), slot); }
    QString statusColorText(int slot) const;   // the 15 stored characters
    qint64 statusColor(int slot) const;        // the leading number of the Color text
    void setStatusColor(int slot, qint64 color);
    qint16 statusBoldFlag(int slot) const;
    bool statusBold(int slot) const { return statusBoldFlag(slot) != 0; }
    void setStatusBold(int slot, bool bold);
    // First slot 1..30 whose trimmed Text equals status exactly; 0 when none.
    int findStatus(const QString& status) const;

    // Colour numbers keep red in the low byte.
    static QColor toColor(qint64 number);
    static qint64 fromColor(const QColor& color);
    // The number a text starts with, as the record files are read: leading
    // blanks skipped, an optional sign, then digits; 0 when there are none.
    static qint64 leadingNumber(const QString& text);

    const QByteArray& bytes() const { return bytes_; }
    QByteArray& bytes() { return bytes_; }
    static const std::vector<RecordField>& fields();

private:
    QByteArray bytes_ = QByteArray(Length, '\0');
};

// ---------------------------------------------------------------- Standards

// "data03.kll": default values of new titles, three sub-records Tape, DVD,
// LD (in this order) of text fields named after the title fields they fill.
struct StandardsRecord {
public:
    static constexpr int Length = 3450;

    static const QStringList& media();                    // "Tape", "DVD", "LD"
    static QStringList fieldNames(const QString& medium);   // stored order; empty for another word
    static int mediumOffset(const QString& medium);       // -1 when unknown
    static int fieldOffset(const QString& medium, const QString& field);   // in the record; -1 when unknown
    static int fieldWidth(const QString& medium, const QString& field);    // 0 when unknown
    static bool hasField(const QString& medium, const QString& field) { return fieldWidth(medium, field) > 0; }

    QString value(const QString& medium, const QString& field) const;      // trimmed; empty = no default
    QString rawValue(const QString& medium, const QString& field) const;
    bool setValue(const QString& medium, const QString& field, const QString& text);
    bool setNul(const QString& medium, const QString& field);
    bool isEmpty(const QString& medium, const QString& field) const;

    const QByteArray& bytes() const { return bytes_; }
    QByteArray& bytes() { return bytes_; }
    static const std::vector<RecordField>& fields();

private:
    QByteArray bytes_ = QByteArray(Length, '\0');
};

// ---------------------------------------------------------------- Send-To

// "Data08.kll": 20 records of 180 bytes, entry i in record i (1..20):
// Caption 30, Database 150.
struct SendToList {
public:
    static constexpr int Count = 20;
    static constexpr int EntryLength = 180;
    static constexpr int CaptionWidth = 30;
    static constexpr int DatabaseWidth = 150;
    static constexpr int Length = Count * EntryLength;

    static int entryOffset(int entry);   // -1 outside 1..20

    QString caption(int entry) const;        // trimmed; empty when the field is empty
    QString rawCaption(int entry) const;
    QString database(int entry) const;       // trimmed
    bool setCaption(int entry, const QString& caption);   // cut to 30 characters
    // Refused (false, entry unchanged) when the path does not fit the 150
    // bytes of the field, since a cut path names another file.
    bool setDatabase(int entry, const QString& path);
    static bool fitsDatabase(const QString& path);
    // Caption begins with a blank or NUL.
    bool isUnused(int entry) const;
    // Some entry of the 20 is in use.
    bool anyUsed() const;
    // All blanks, the settings dialog's unused entry.
    bool clear(int entry);
    // First entry whose trimmed Caption equals caption (trimmed); 0 when none.
    int find(const QString& caption) const;
    // Database of the entry captioned "Home"; empty when there is none.
    QString homePath() const;

    const QByteArray& bytes() const { return bytes_; }
    QByteArray& bytes() { return bytes_; }
    static const std::vector<RecordField>& fields();

private:
    QByteArray bytes_ = QByteArray(Length, '\0');
};

// ---------------------------------------------------------------- files

inline const QString ColumnsFile = QStringLiteral("Data01.kll");
inline const QString ValuesFile = QStringLiteral("Data02.kll");
inline const QString StandardsFile = QStringLiteral("data03.kll");
inline const QString SendTosFile = QStringLiteral("Data08.kll");

// Load and save the records of m in m.AppDir, the file found whatever the
// case of its name. A load creates a missing file empty; fields the file
// does not hold whole keep what they held. A save replaces the file
// atomically, so a failed save leaves the old file as it was; failures go
// to the error trap and return false. LoadColumns/SaveColumns also pass the
// widths of the rented-titles list through m.Main.
bool LoadColumns(Module& m);
bool SaveColumns(Module& m);
bool LoadValues(Module& m);
bool SaveValues(Module& m);
bool LoadStandards(Module& m);
bool SaveStandards(Module& m);
bool LoadSendTos(Module& m);
bool SaveSendTos(Module& m);

// A save as above without the error trap, for a caller that reports several
// files at once: the file's path in *path; false with the reason in *error.
enum class PrefRecord { Columns, Values, Standards, SendTos };
bool TrySave(Module& m, PrefRecord record, QString* path, QString* error);

} // namespace sc

// The module holds the records under these names.
using sc::ColumnsRecord;
using sc::SendToList;
using sc::StandardsRecord;
using sc::ValuesRecord;
