#include "settings/IniFile.h"

#include "support/AtomicFile.h"
#include "support/Errors.h"
#include "support/Globals.h"
#include "support/Log.h"
#include "support/PathText.h"

#include <QFile>
#include <QLocale>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kMaxFileBytes = kIniFileLimit;

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

QByteArrayView TrimBlanks(QByteArrayView v)
{
    qsizetype b = 0, e = v.size();
    while (b < e && IsBlank(v[b]))
        ++b;
    while (e > b && IsBlank(v[e - 1]))
        --e;
    return v.sliced(b, e - b);
}

bool HasLineEnd(QByteArrayView v) { return v.endsWith('\n') || v.endsWith('\r'); }

// The line without its LF, CR LF or CR.
QByteArrayView Content(QByteArrayView v)
{
    if (v.endsWith('\n'))
        v.chop(1);
    if (v.endsWith('\r'))
        v.chop(1);
    return v;
}

bool SameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// The name of a "[name]" line, trimmed; nothing for other lines.
std::optional<QByteArrayView> SectionName(QByteArrayView line)
{
    QByteArrayView c = TrimBlanks(Content(line));
    // Editors that mark UTF-8 with a byte-order mark put it before the first header.
    if (c.startsWith("\xEF\xBB\xBF"))
        c = TrimBlanks(c.sliced(3));
    if (!c.startsWith('['))
        return std::nullopt;
    const qsizetype close = c.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return TrimBlanks(c.sliced(1, close - 1));
}

struct TKeyLine {
    QByteArrayView key;
    QByteArrayView value;
};

// Key and value of a "key=value" line; comments (";") and lines without "=" hold none.
std::optional<TKeyLine> KeyLine(QByteArrayView line)
{
    const QByteArrayView c = Content(line);
    const QByteArrayView t = TrimBlanks(c);
    if (t.isEmpty() || t.startsWith(';') || t.startsWith('['))
        return std::nullopt;
    const qsizetype eq = c.indexOf('=');
    if (eq < 0)
        return std::nullopt;
    const QByteArrayView key = TrimBlanks(c.first(eq));
    if (key.isEmpty())
        return std::nullopt;
    return TKeyLine{key, TrimBlanks(c.sliced(eq + 1))};
}

// Line range [begin, end) of the first section of that name: begin is its header.
struct TRange {
    qsizetype begin = -1, end = -1;
};

TRange FindSection(const QList<QByteArray> &lines, QByteArrayView name, qsizetype from = 0)
{
    TRange r;
    for (qsizetype i = from; i < lines.size(); ++i) {
        const auto s = SectionName(lines[i]);
        if (!s)
            continue;
        if (r.begin >= 0) {
            r.end = i;
            return r;
        }
        if (SameName(*s, name))
            r.begin = i;
    }
    if (r.begin >= 0)
        r.end = lines.size();
    return r;
}

qsizetype FindKey(const QList<QByteArray> &lines, const TRange &r, QByteArrayView key)
{
    for (qsizetype i = r.begin + 1; i < r.end; ++i) {
        const auto k = KeyLine(lines[i]);
        if (k && SameName(k->key, key))
            return i;
    }
    return -1;
}

// The last line may lack its line end; anything appended after it needs one first.
void EndLastLine(QList<QByteArray> &lines)
{
    if (!lines.isEmpty() && !HasLineEnd(lines.last()))
        lines.last() += kLineEnd;
}

QList<QByteArray> SplitLines(const QByteArray &text)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    const char *const data = text.constData();
    const qsizetype size = text.size();
    while (start < size) {
        // A line ends at LF, CR LF or a CR alone, each kept with the line.
        qsizetype end = start;
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        if (end < size)
            end += (data[end] == '\r' && end + 1 < size && data[end + 1] == '\n') ? 2 : 1;
        lines.append(text.mid(start, end - start));
        start = end;
    }
    return lines;
}

QByteArray Sanitized(const QString &value)
{
    QByteArray bytes = value.toUtf8();
    for (char &c : bytes)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    return bytes;
}

} // namespace

QString IniFileTooLargeText(const QString &path)
{
    return QStringLiteral("Die Datei \"%1\" ist zu groß (über 64 MB) und wird nicht gelesen.").arg(path);
}

QByteArray ReadIniFileBytes(const QByteArray &path, bool *complete, bool *tooLarge)
{
    // Non-blocking open: a FIFO in the file's place must not stall the start of the
    // program, and the type check below then rejects it without reading.
    if (complete)
        *complete = false;
    if (tooLarge)
        *tooLarge = false;
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (complete)
            *complete = errno == ENOENT;
        return {};
    }
    QByteArray data;
    bool whole = false;
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    bool large = regular && st.st_size > kMaxFileBytes;
    if (regular && !large) {
        data.reserve(qsizetype(st.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                whole = n == 0;
                break;
            }
            data.append(buffer, n);
            if (data.size() > kMaxFileBytes) {
                large = true; // grew while read
                break;
            }
        }
    }
    ::close(fd);
    if (!whole)
        data.clear();
    if (complete)
        *complete = whole;
    if (tooLarge)
        *tooLarge = large;
    return data;
}

TtnlIniFile::TtnlIniFile(const QString &fileName)
    : m_path(QFile::encodeName(fileName))
{
}

TtnlIniFile::TtnlIniFile(const QByteArray &nativeFileName)
    : m_path(nativeFileName)
{
}

TtnlIniFile::~TtnlIniFile()
{
    if (m_refused)
        return;
    try {
        UpdateFile();
    } catch (const EZolvError &) {
        // UpdateFile has logged it.
    }
}

QString TtnlIniFile::FileName() const { return QFile::decodeName(m_path); }

void TtnlIniFile::EnsureLoaded() const
{
    if (m_loaded)
        return;
    m_lines = SplitLines(ReadIniFileBytes(m_path, nullptr, &m_tooLarge));
    m_loaded = true;
}

bool TtnlIniFile::TooLarge() const
{
    EnsureLoaded();
    return m_tooLarge;
}

std::optional<QByteArray> TtnlIniFile::ReadRawValue(const QString &section, const QString &key) const
{
    EnsureLoaded();
    const TRange r = FindSection(m_lines, section.toUtf8());
    if (r.begin < 0)
        return std::nullopt;
    const qsizetype i = FindKey(m_lines, r, key.toUtf8());
    if (i < 0)
        return std::nullopt;
    return KeyLine(m_lines[i])->value.toByteArray();
}

QString TtnlIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const auto raw = ReadRawValue(section, key);
    if (!raw)
        return def;
    // A multi-byte sequence cut at the limit is incomplete and decodes as U+FFFD.
    return QString::fromUtf8(QByteArrayView(*raw).first(qMin<qsizetype>(raw->size(), kIniValueLimit)));
}

void TtnlIniFile::Apply(const TOp &op)
{
    switch (op.kind) {
    case TOp::opWrite: {
        const QByteArray line = op.key + '=' + op.value + kLineEnd;
        const TRange r = FindSection(m_lines, op.section);
        if (r.begin < 0) {
            EndLastLine(m_lines);
            // A blank line before a new section keeps a hand-read file legible.
            if (!m_lines.isEmpty() && !TrimBlanks(Content(m_lines.last())).isEmpty())
                m_lines.append(kLineEnd);
            m_lines.append('[' + op.section + ']' + kLineEnd);
            m_lines.append(line);
            return;
        }
        const qsizetype i = FindKey(m_lines, r, op.key);
        if (i >= 0) {
            m_lines[i] = line;
            return;
        }
        // Behind the section's last line that holds anything, before its trailing blank lines.
        qsizetype at = r.end;
        while (at > r.begin + 1 && TrimBlanks(Content(m_lines[at - 1])).isEmpty())
            --at;
        if (!HasLineEnd(m_lines[at - 1]))
            m_lines[at - 1] += kLineEnd;
        m_lines.insert(at, line);
        return;
    }
    case TOp::opErase: {
        for (;;) {
            const TRange r = FindSection(m_lines, op.section);
            if (r.begin < 0)
                return;
            m_lines.remove(r.begin, r.end - r.begin);
        }
    }
    case TOp::opDelete: {
        const TRange r = FindSection(m_lines, op.section);
        if (r.begin < 0)
            return;
        const qsizetype i = FindKey(m_lines, r, op.key);
        if (i >= 0)
            m_lines.remove(i);
        return;
    }
    }
}

void TtnlIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    WriteBytes(section, key, Sanitized(value));
}

void TtnlIniFile::WriteBytes(const QString &section, const QString &key, const QByteArray &bytes)
{
    EnsureLoaded();
    m_ops.append({TOp::opWrite, section.toUtf8(), key.toUtf8(), bytes});
    m_refused = false;
    Apply(m_ops.last());
}

QString TtnlIniFile::ReadPath(const QString &section, const QString &key, const QString &def) const
{
    const std::optional<QByteArray> raw = ReadRawValue(section, key);
    if (!raw)
        return def;
    // An overlong value is cut at the limit as every text is.
    if (raw->size() > kIniValueLimit)
        return ReadString(section, key, def);
    return PathToText(*raw);
}

void TtnlIniFile::WritePath(const QString &section, const QString &key, const QString &pathText)
{
    const QByteArray bytes = TextToPath(pathText);
    // Blanks around a value are not kept by the format, so a path that has them is no worse
    // off than a text; a line end or NUL would break the line.
    if (bytes.contains('\r') || bytes.contains('\n') || bytes.contains('\0')) {
        QString text = pathText;
        for (QChar &c : text)
            if (IsEscapedByte(c.unicode()))
                c = QChar::ReplacementCharacter;
        WriteString(section, key, text);
        return;
    }
    WriteBytes(section, key, bytes);
}

void TtnlIniFile::EraseSection(const QString &section)
{
    EnsureLoaded();
    m_ops.append({TOp::opErase, section.toUtf8(), {}, {}});
    m_refused = false;
    Apply(m_ops.last());
}

void TtnlIniFile::DeleteKey(const QString &section, const QString &key)
{
    EnsureLoaded();
    m_ops.append({TOp::opDelete, section.toUtf8(), key.toUtf8(), {}});
    m_refused = false;
    Apply(m_ops.last());
}

bool TtnlIniFile::SectionExists(const QString &section) const
{
    EnsureLoaded();
    return FindSection(m_lines, section.toUtf8()).begin >= 0;
}

bool TtnlIniFile::ValueExists(const QString &section, const QString &key) const
{
    return ReadRawValue(section, key).has_value();
}

QStringList TtnlIniFile::ReadSectionKeys(const QString &section) const
{
    EnsureLoaded();
    QStringList keys;
    const TRange r = FindSection(m_lines, section.toUtf8());
    if (r.begin < 0)
        return keys;
    QList<QByteArray> seen;
    for (qsizetype i = r.begin + 1; i < r.end; ++i) {
        const auto k = KeyLine(m_lines[i]);
        if (!k)
            continue;
        bool known = false;
        for (const QByteArray &s : seen)
            known = known || SameName(s, k->key);
        if (known)
            continue;
        seen.append(k->key.toByteArray());
        keys.append(QString::fromUtf8(k->key));
    }
    return keys;
}

void TtnlIniFile::UpdateFile()
{
    if (m_ops.isEmpty())
        return;
    const QString refused = QStringLiteral("In %1 kann nicht geschrieben werden").arg(FileName());
    // Every failure is logged here, once, with its cause; the caller shows the short text.
    const auto fail = [&](const QString &why, const QString &shown) {
        WriteLog(llError, QStringLiteral("%1: %2").arg(refused, why));
        m_refused = true;
        throw EZolvError(shown);
    };
    // Another instance may write the file at the same time: the lock makes reading what is
    // on the disk now, repeating this object's changes on it and replacing it one step.
    const TFileUpdateLock lock(m_path);
    bool complete = false, tooLarge = false;
    const QByteArray current = ReadIniFileBytes(m_path, &complete, &tooLarge);
    if (tooLarge)
        fail(QStringLiteral("zu groß"), IniFileTooLargeText(FileName()));
    if (!complete) {
        // A file that is there but cannot be read whole is not replaced by what this
        // object knows: that would lose every key it could not see.
        fail(QStringLiteral("kann nicht vollständig gelesen werden"), refused);
    }
    m_lines = SplitLines(current);
    m_loaded = true;
    m_tooLarge = false;
    for (const TOp &op : std::as_const(m_ops))
        Apply(op);
    QByteArray text;
    qsizetype size = 0;
    for (const QByteArray &l : std::as_const(m_lines))
        size += l.size();
    text.reserve(size);
    for (const QByteArray &l : std::as_const(m_lines))
        text += l;
    try {
        SaveFileAtomically(m_path, text);
    } catch (const EZolvError &e) {
        fail(e.Message(), refused);
    }
    m_ops.clear();
    m_refused = false;
}

std::optional<int> ParseIniInteger(QByteArrayView s)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size())
        return std::nullopt;
    quint64 value = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * quint64(base) + quint64(digit);
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (base == 16) {
        // Hexadecimal spells the 32 bits of the number, so "$FFFFFFFF" is -1.
        const qint32 bits = qint32(quint32(value));
        return negative ? -bits : bits;
    }
    if (negative)
        return value <= 0x80000000ull ? std::optional<int>(int(-qint64(value))) : std::nullopt;
    return value <= 0x7FFFFFFFull ? std::optional<int>(int(value)) : std::nullopt;
}

int TtnlIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    const auto raw = ReadRawValue(section, key);
    if (!raw)
        return def;
    return ParseIniInteger(QByteArrayView(*raw).first(qMin<qsizetype>(raw->size(), kIniValueLimit))).value_or(def);
}

void TtnlIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

bool TtnlIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TtnlIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QDateTime TtnlIniFile::ReadDateTime(const QString &section, const QString &key, const QDateTime &def) const
{
    const QString text = ReadString(section, key, QString()).trimmed();
    if (text.isEmpty())
        return def;
    const QDateTime dt = DateTimeFromText(text);
    return dt.isValid() ? dt : def;
}

void TtnlIniFile::WriteDateTime(const QString &section, const QString &key, const QDateTime &value)
{
    // The text keeps seconds; a time of midnight with milliseconds is still midnight.
    QDateTime local = value.toLocalTime();
    local.setTime(QTime(local.time().hour(), local.time().minute(), local.time().second()));
    WriteString(section, key, DateTimeText(local));
}

QStringList TtnlIniFile::ReadCommaList(const QString &section, const QString &key) const
{
    QStringList list = ParseCommaList(ReadString(section, key, QString()));
    const auto raw = ReadRawValue(section, key);
    if (raw && raw->size() > kIniValueLimit) {
        // The cut of a long value falls inside an entry as a rule; such a torn path or
        // pattern is worse than none, so only the entries that came through whole stay.
        const QStringList whole = ParseCommaList(QString::fromUtf8(*raw));
        qsizetype keep = 0;
        while (keep < list.size() && keep < whole.size() && list[keep] == whole[keep])
            ++keep;
        list.resize(keep);
    }
    return list;
}

void TtnlIniFile::WriteCommaList(const QString &section, const QString &key, const QStringList &values)
{
    WriteString(section, key, CommaListText(values));
}

QString CommaListText(const QStringList &values)
{
    if (values.size() == 1 && values.first().isEmpty())
        return QStringLiteral("\"\"");
    QString text;
    for (qsizetype n = 0; n < values.size(); ++n) {
        if (n > 0)
            text += QLatin1Char(',');
        const QString &v = values[n];
        bool quote = false;
        for (const QChar c : v)
            quote = quote || c.unicode() <= 32 || c == QLatin1Char('"') || c == QLatin1Char(',');
        if (!quote) {
            text += v;
            continue;
        }
        text += QLatin1Char('"');
        for (const QChar c : v) {
            if (c == QLatin1Char('"'))
                text += QLatin1Char('"');
            text += c;
        }
        text += QLatin1Char('"');
    }
    return text;
}

QStringList ParseCommaList(const QString &text)
{
    // The text ends at a NUL, as the format's reader always did.
    const qsizetype nul = text.indexOf(QChar(0));
    const QStringView s = QStringView(text).first(nul < 0 ? text.size() : nul);
    const auto low = [&](qsizetype i) { return i < s.size() && s[i].unicode() >= 1 && s[i].unicode() <= 32; };
    QStringList list;
    qsizetype p = 0;
    while (low(p))
        ++p;
    while (p < s.size()) {
        QString entry;
        if (s[p] == QLatin1Char('"')) {
            ++p;
            while (p < s.size()) {
                if (s[p] == QLatin1Char('"')) {
                    if (p + 1 < s.size() && s[p + 1] == QLatin1Char('"')) {
                        entry += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                entry += s[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < s.size() && s[p].unicode() > 32 && s[p] != QLatin1Char(','))
                ++p;
            entry = s.sliced(start, p - start).toString();
        }
        list.append(entry);
        while (low(p))
            ++p;
        if (p < s.size() && s[p] == QLatin1Char(',')) {
            if (p + 1 == s.size())
                list.append(QString());
            ++p;
            while (low(p))
                ++p;
        }
    }
    return list;
}
