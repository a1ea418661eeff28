#pragma once
// The settings file and the profile files: INI text, every value stored as UTF-8.
//
// The layout is the plain one people edit by hand: "[Section]" lines and "Key=Value" lines,
// CR LF written, LF, CR LF and a lone CR (old Mac editors) read. Sections and keys are compared without regard to ASCII
// letter case, and the first section and the first key of a name count. Values are trimmed
// of blanks and tabs, quotes stay part of the value, and at most 2047 bytes of a value are
// read. A write replaces a key in its place, appends a key to its section or a section to
// the file; every other line (comments, unknown sections, hand-made layout) keeps its bytes.
//
// The object holds the file only while it works: the first read loads the file, writes
// change that copy and are remembered, and UpdateFile() reads the file afresh, replays the
// remembered writes on it and replaces the file in one rename, all under a lock that other
// writers of the file take too (TFileUpdateLock). So a second instance's keys written
// meanwhile survive wherever this object does not write them, two writers at once lose
// nothing, and a crash leaves either the old or the new file. A link in the file's place is
// written through (SaveFileAtomically).
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Most bytes of a value that a read returns; a longer value is cut after them.
constexpr int kIniValueLimit = 2047;

// A settings or profile file beyond this is no such file: it is not read (every key reads as
// missing) and not written over, and the user is told with IniFileTooLargeText.
constexpr qint64 kIniFileLimit = 64 * 1024 * 1024;
// "Die Datei \"<path>\" ist zu groß (über 64 MB) und wird nicht gelesen."
QString IniFileTooLargeText(const QString &path);

class TtnlIniFile {
public:
    explicit TtnlIniFile(const QString &fileName);
    // The exact bytes of the path.
    explicit TtnlIniFile(const QByteArray &nativeFileName);
    // Flushes what is still unwritten. A destructor cannot report, so a refused write is
    // only logged here: callers that must tell the user call UpdateFile() themselves.
    ~TtnlIniFile();
    TtnlIniFile(const TtnlIniFile &) = delete;
    TtnlIniFile &operator=(const TtnlIniFile &) = delete;

    QString FileName() const;

    // A missing key yields Default; a present key with an empty value the empty text. Bytes
    // that are not UTF-8 (also a sequence cut by the limit) read as U+FFFD.
    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // Line breaks and NUL cannot live in a line of the file: each becomes one blank.
    void WriteString(const QString &section, const QString &key, const QString &value);

    // A path text (PathText.h: bytes that are not UTF-8 kept as escapes) stored with its
    // exact bytes, so a file whose name is not UTF-8 is found again; read back the same way.
    // A path whose bytes hold a line end or a NUL cannot live in a line: it is written as
    // WriteString writes text.
    QString ReadPath(const QString &section, const QString &key, const QString &def) const;
    void WritePath(const QString &section, const QString &key, const QString &pathText);

    // Decimal with optional sign; "0x"/"0X" or "$" for hexadecimal (up to 32 bits, read as
    // a signed number). Empty, malformed or out of range yields Default.
    int ReadInteger(const QString &section, const QString &key, int def) const;
    void WriteInteger(const QString &section, const QString &key, int value);

    // Read as an integer, non-zero is true; "true" is no integer and yields Default.
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    void WriteBool(const QString &section, const QString &key, bool value);

    // The locale's short date, a blank and its long time (the date alone at midnight).
    QDateTime ReadDateTime(const QString &section, const QString &key, const QDateTime &def) const;
    void WriteDateTime(const QString &section, const QString &key, const QDateTime &value);

    // A list of texts in one value (see CommaListText); a missing key is the empty list.
    // A value beyond the read limit yields only the entries that lie whole within it.
    QStringList ReadCommaList(const QString &section, const QString &key) const;
    void WriteCommaList(const QString &section, const QString &key, const QStringList &values);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    // The key names of the first section of that name, in file order, each once.
    QStringList ReadSectionKeys(const QString &section) const;
    // The trimmed bytes of a value, uncut; nothing for a missing key.
    std::optional<QByteArray> ReadRawValue(const QString &section, const QString &key) const;

    // Removes every section of that name with its header and all of its lines.
    void EraseSection(const QString &section);
    // Removes the first key of that name in the first section of that name.
    void DeleteKey(const QString &section, const QString &key);

    // Writes the remembered changes into the file, as described above. Throws EZolvError
    // "In <path> kann nicht geschrieben werden" when the file system refuses; the changes
    // then stay remembered. Nothing happens without changes.
    void UpdateFile();
    bool Modified() const { return !m_ops.isEmpty(); }
    // Whether the file was found too large to read (kIniFileLimit); loads it when needed.
    bool TooLarge() const;

private:
    struct TOp {
        enum Kind { opWrite, opErase, opDelete } kind;
        QByteArray section, key, value;
    };
    void EnsureLoaded() const;
    void Apply(const TOp &op);

    void WriteBytes(const QString &section, const QString &key, const QByteArray &bytes);

    QByteArray m_path;
    mutable bool m_loaded = false;
    mutable bool m_tooLarge = false;
    // The remembered changes were refused by UpdateFile() and the caller told: the
    // destructor neither tries again nor logs the failure a second time.
    bool m_refused = false;
    mutable QList<QByteArray> m_lines; // each with its own line end (the last may lack one)
    QList<TOp> m_ops;
};

// The comma-list text of a list: entries joined by ","; an entry holding a character up
// to U+0020, a double quote or a comma is put in double quotes with its quotes doubled.
// One empty entry is written as two quotes; the empty list as the empty text.
QString CommaListText(const QStringList &values);
// Reads a comma list back with the format's own rules: leading characters up to U+0020 are
// skipped; a quoted entry runs to the next single quote; any other entry ends at a comma or
// at a character up to U+0020 (so a blank splits an unquoted entry); a comma at the very
// end adds one empty entry; a NUL ends the text.
QStringList ParseCommaList(const QString &text);

// The integer rules of ReadInteger on a bare text.
std::optional<int> ParseIniInteger(QByteArrayView text);

// The bytes of the file in place of an INI file: empty when it is missing, is no regular
// file (folder, pipe, device: never opened in a way that could block), holds more than
// kIniFileLimit bytes or cannot be read. Complete (when given) tells whether the result is
// the whole truth: true for a missing file or one read to its end; TooLarge whether the
// file was left unread for its size.
QByteArray ReadIniFileBytes(const QByteArray &path, bool *complete = nullptr, bool *tooLarge = nullptr);
