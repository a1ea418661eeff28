#include "documents/DocumentText.h"

#include "documents/ArchiveReader.h"
#include "documents/MemberPath.h"

#include <QLocale>

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <type_traits>

namespace {

bool Finish(const QXmlStreamReader &xml, QString *error)
{
    if (!xml.hasError())
        return true;
    if (error)
        *error = QStringLiteral("%1 (Zeile %2)").arg(xml.errorString()).arg(xml.lineNumber());
    return false;
}

// A few entities of HTML that XHTML chapters use without declaring them.
class THtmlEntities : public QXmlStreamEntityResolver {
public:
    QString resolveUndeclaredEntity(const QString &name) override
    {
        static const QHash<QString, QString> table{
            {"nbsp", QString(QChar(0xA0))}, {"shy", QString(QChar(0xAD))},   {"ndash", QString(QChar(0x2013))},
            {"mdash", QString(QChar(0x2014))}, {"hellip", QString(QChar(0x2026))},
            {"laquo", QString(QChar(0xAB))}, {"raquo", QString(QChar(0xBB))}, {"bdquo", QString(QChar(0x201E))},
            {"ldquo", QString(QChar(0x201C))}, {"rdquo", QString(QChar(0x201D))},
            {"lsquo", QString(QChar(0x2018))}, {"rsquo", QString(QChar(0x2019))},
            {"copy", QString(QChar(0xA9))},  {"auml", QString(QChar(0xE4))},  {"ouml", QString(QChar(0xF6))},
            {"uuml", QString(QChar(0xFC))},  {"Auml", QString(QChar(0xC4))},  {"Ouml", QString(QChar(0xD6))},
            {"Uuml", QString(QChar(0xDC))},  {"szlig", QString(QChar(0xDF))}, {"euro", QString(QChar(0x20AC))},
        };
        return table.value(name);
    }
};

// An attribute by its local name, whatever prefix the document gave its namespace.
QStringView Attribute(const QXmlStreamReader &xml, QStringView localName)
{
    for (const QXmlStreamAttribute &a : xml.attributes())
        if (a.name() == localName)
            return a.value();
    return {};
}

// How the characters of the text beyond a line's kept part overlap from piece to piece, so that
// an occurrence across the seam of two pieces is still whole in one of them.
constexpr qsizetype beyondOverlap = 4096;
constexpr qsizetype beyondPiece = 65536;

enum class TEnd {
    Always,   // the line, also when empty
    NonEmpty, // the line unless it is empty
    NonBlank, // the line unless it is only white space
    Trimmed,  // the line without white space at its ends, unless nothing is left
};

// The lines of one document as its parsers produce them: counts what is produced against the
// document's limit, keeps the first lineChars characters of a line and offers the rest to the
// sink in pieces.
class TTextOut {
public:
    TTextOut(TTextSink &sink, const TDocumentLimits &limits) : m_sink(sink), m_limits(limits) {}

    void Add(QStringView text)
    {
        m_produced += text.size();
        if (m_produced > m_limits.textBytes)
            m_over = true;
        if (Done())
            return;
        const qsizetype room = qsizetype(m_limits.lineChars) - m_line.size();
        if (room >= text.size() && m_beyond.isEmpty()) {
            m_line += text;
            return;
        }
        if (m_beyond.isEmpty()) {
            m_line += text.first(std::max<qsizetype>(room, 0));
            text = text.sliced(std::max<qsizetype>(room, 0));
            m_beyond = QStringView(m_line).last(std::min(beyondOverlap, m_line.size())).toString();
            m_beyondNew = 0;
        }
        while (!text.isEmpty() && !Done()) {
            const qsizetype take = std::min(text.size(), beyondPiece - m_beyondNew);
            m_beyond += text.first(take);
            m_beyondNew += take;
            text = text.sliced(take);
            if (m_beyondNew >= beyondPiece)
                OfferBeyond();
        }
    }
    void Add(QChar c) { Add(QStringView(&c, 1)); }
    // Counts characters produced without keeping them (shared strings held for later cells).
    void Charge(qsizetype n)
    {
        m_produced += n;
        if (m_produced > m_limits.textBytes)
            m_over = true;
    }
    const QString &Line() const { return m_line; }
    bool LineEmpty() const { return m_line.isEmpty(); }
    void Clear()
    {
        m_line.clear();
        m_beyond.clear();
    }
    void End(TEnd mode = TEnd::Always)
    {
        if (!m_beyond.isEmpty() && m_beyondNew > 0 && !Done())
            OfferBeyond();
        m_beyond.clear();
        QString text = mode == TEnd::Trimmed ? m_line.trimmed() : std::move(m_line);
        m_line.clear();
        if (Done())
            return;
        if (((mode == TEnd::Trimmed || mode == TEnd::NonEmpty) && text.isEmpty()) ||
            (mode == TEnd::NonBlank && text.trimmed().isEmpty()))
            return;
        ++m_lines;
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        if (!m_sink.Line({std::move(text), 0}))
            m_stopped = true;
    }
    // The sink wants no more, or the document is over its limit: parsers stop at their next token.
    bool Done() const { return m_stopped || m_over; }
    bool Over() const { return m_over; }
    bool Stopped() const { return m_stopped; }
    qint64 Produced() const { return m_produced; }
    const TDocumentLimits &Limits() const { return m_limits; }
    // For a part read again: its first lines were given already.
    qint64 LinesGiven() const { return m_lines; }
    void SkipLines(qint64 n) { m_skip = n; }
    void Rewind(qint64 produced, qint64 lines)
    {
        m_produced = produced;
        m_lines = lines;
        Clear();
    }

private:
    void OfferBeyond()
    {
        if (!m_sink.Beyond(m_beyond))
            m_stopped = true;
        m_beyond = m_beyond.last(std::min(beyondOverlap, m_beyond.size()));
        m_beyondNew = 0;
    }

    TTextSink &m_sink;
    const TDocumentLimits &m_limits;
    QString m_line;
    QString m_beyond;        // the text beyond the kept part not yet offered, with the overlap
    qsizetype m_beyondNew = 0;
    qint64 m_produced = 0;
    qint64 m_lines = 0;
    qint64 m_skip = 0;
    bool m_over = false;
    bool m_stopped = false;
};

// The text of the current element and its children (as readElementText with
// IncludeChildElements gives it), added to out token by token: an element of megabytes of
// text is never one string here.
void AddElementText(QXmlStreamReader &xml, TTextOut &out)
{
    int depth = 1;
    while (depth > 0 && !xml.atEnd() && !out.Done()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: ++depth; break;
        case QXmlStreamReader::EndElement: --depth; break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference: out.Add(xml.text()); break;
        default: break;
        }
    }
}

// The same, into a string of at most max characters (a value of a cell).
void ReadElementTextInto(QXmlStreamReader &xml, QString &text, TTextOut &out, qsizetype max)
{
    int depth = 1;
    while (depth > 0 && !xml.atEnd() && !out.Done()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: ++depth; break;
        case QXmlStreamReader::EndElement: --depth; break;
        case QXmlStreamReader::Characters:
            out.Charge(xml.text().size());
            text += xml.text().first(std::clamp<qsizetype>(max - text.size(), 0, xml.text().size()));
            break;
        default: break;
        }
    }
}

// Qt's reader gives the text between two tags as one string, however long, with the internal
// entities of the document's DTD expanded inside it: a few kilobytes can stand for gigabytes.
// So a run of text longer than maxRun bytes is cut by an empty comment (markup that changes no
// text), and a part whose entities would expand to more than maxExpansion characters is not
// given to the reader at all (false).
bool BoundTextRuns(QByteArray &xml, qsizetype maxRun, qint64 maxExpansion, QString *why);

// The well-formed form of HTML written as XHTML: a "<" that starts no tag and an "&" that
// starts no entity become text.
QByteArray LenientXhtml(const QByteArray &xml);

} // namespace

namespace {

// Word keeps a paragraph's text in runs (w:r), each with its text elements (w:t), so a word
// typed in one go can lie in two runs when its formatting or its revision changed inside it;
// the runs of a paragraph are joined without a gap. Properties (w:pPr, w:rPr) are passed over:
// the tab stops of a paragraph's properties are w:tab elements too. Deleted text and field
// instructions are no text of the document.
bool ParseWord(QXmlStreamReader &xml, TTextOut &out)
{
    int depth = 0; // paragraphs open
    while (!xml.atEnd() && !out.Done()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == u"p") {
                if (depth > 0 && !out.LineEmpty())
                    out.End();
                ++depth;
            } else if (name == u"t") {
                AddElementText(xml, out);
            } else if (name == u"tab") {
                out.Add(QLatin1Char('\t'));
            } else if (name == u"br" || name == u"cr") {
                out.End();
            } else if (name == u"pPr" || name == u"rPr" || name == u"delText" || name == u"instrText") {
                xml.skipCurrentElement();
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"p") {
            --depth;
            out.End();
        }
    }
    return !xml.hasError();
}

bool ParseSharedStrings(QXmlStreamReader &xml, std::vector<QString> &strings, TTextOut &out)
{
    QString text;
    while (!xml.atEnd() && !out.Done()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == u"si")
                text.clear();
            else if (name == u"t")
                ReadElementTextInto(xml, text, out, qsizetype(out.Limits().lineChars));
            else if (name == u"rPh" || name == u"rPr") // the phonetic reading and run properties
                xml.skipCurrentElement();
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"si") {
            strings.push_back(text);
        }
    }
    return !xml.hasError();
}

// A row of a sheet is a line, its cells separated by tabs. A cell holds its value (v) as text:
// for a shared string ("s") an index into the shared strings, for an inline string (is) the
// text in its own t elements.
bool ParseSheet(QXmlStreamReader &xml, const std::vector<QString> &sharedStrings, TTextOut &out)
{
    bool firstCell = true;
    QString type, value;
    const qsizetype max = qsizetype(out.Limits().lineChars);
    while (!xml.atEnd() && !out.Done()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == u"row") {
                out.Clear();
                firstCell = true;
            } else if (name == u"c") {
                type = Attribute(xml, u"t").toString();
                value.clear();
            } else if (name == u"v") {
                value.clear();
                ReadElementTextInto(xml, value, out, max);
                if (type == u"s") {
                    bool ok = false;
                    const qsizetype i = value.toLongLong(&ok);
                    value = ok && i >= 0 && i < qsizetype(sharedStrings.size()) ? sharedStrings[size_t(i)] : QString();
                }
            } else if (name == u"t") {
                ReadElementTextInto(xml, value, out, max);
            } else if (name == u"f" || name == u"rPh") {
                xml.skipCurrentElement();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = xml.name();
            if (name == u"c") {
                if (!firstCell)
                    out.Add(QLatin1Char('\t'));
                out.Add(value);
                firstCell = false;
            } else if (name == u"row") {
                out.End();
            }
        }
    }
    return !xml.hasError();
}

bool ParseSlide(QXmlStreamReader &xml, TTextOut &out)
{
    while (!xml.atEnd() && !out.Done()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == u"t")
                AddElementText(xml, out);
            else if (name == u"br")
                out.End();
            else if (name == u"tab")
                out.Add(QLatin1Char('\t'));
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"p") {
            out.End();
        }
    }
    return !xml.hasError();
}

// OpenDocument: a paragraph or heading is a line; in a table a row is a line, its cells
// separated by tabs and the paragraphs of a cell by a space. Repeated rows and cells are not
// repeated (a sheet ends in a million repeated empty rows). Spaces beyond one are text:s
// elements, tabs text:tab. Tracked deletions are no text. In styles.xml (headersOnly) only the
// headers and footers of the master pages are text.
bool ParseOdf(QXmlStreamReader &xml, TTextOut &out, bool headersOnly = false)
{
    int paragraphs = 0; // open paragraphs and headings
    int rows = 0;       // open table rows
    int headers = 0;    // open headers and footers
    bool cellStarted = false, paragraphInCell = false;
    auto isHeader = [](QStringView name) { return name.startsWith(u"header") || name.startsWith(u"footer"); };
    while (!xml.atEnd() && !out.Done()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (headersOnly && isHeader(name) && xml.namespaceUri().contains(u"style")) {
                ++headers;
                continue;
            }
            if (headersOnly && headers == 0)
                continue;
            if (name == u"p" || name == u"h") {
                if (rows > 0) {
                    if (paragraphInCell)
                        out.Add(QLatin1Char(' '));
                    paragraphInCell = true;
                } else if (paragraphs > 0 && !out.LineEmpty()) {
                    out.End();
                }
                ++paragraphs;
            } else if (name == u"table-row") {
                if (rows == 0 && !out.LineEmpty())
                    out.End();
                ++rows;
                cellStarted = false;
            } else if (name == u"table-cell" || name == u"covered-table-cell") {
                if (rows > 0) {
                    if (cellStarted)
                        out.Add(QLatin1Char('\t'));
                    cellStarted = true;
                    paragraphInCell = false;
                }
            } else if (name == u"s") {
                const int c = Attribute(xml, u"c").toInt();
                out.Add(QString(std::clamp(c, 1, 1000), QLatin1Char(' ')));
            } else if (name == u"tab") {
                out.Add(QLatin1Char('\t'));
            } else if (name == u"line-break") {
                if (rows > 0)
                    out.Add(QLatin1Char(' '));
                else
                    out.End();
            } else if (name == u"tracked-changes" || name == u"annotation") {
                xml.skipCurrentElement();
            }
        } else if (token == QXmlStreamReader::Characters) {
            if (paragraphs > 0)
                out.Add(xml.text());
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = xml.name();
            if (headersOnly && isHeader(name) && xml.namespaceUri().contains(u"style")) {
                --headers;
                continue;
            }
            if (name == u"p" || name == u"h") {
                --paragraphs;
                if (rows == 0)
                    out.End();
            } else if (name == u"table-row") {
                --rows;
                // A row of empty cells (the filling of a sheet) is no line.
                if (rows == 0)
                    out.End(TEnd::NonBlank);
            }
        }
    }
    return !xml.hasError();
}

// XHTML: the text of the body, a line for each block (paragraph, heading, list item, table
// cell row, line break); runs of white space in the source are one space, except in pre.
bool ParseXhtml(QXmlStreamReader &xml, TTextOut &out)
{
    static const QSet<QString> blocks{"p",  "div", "h1", "h2", "h3",         "h4",    "h5",  "h6",      "li",
                                      "tr", "dt",  "dd", "blockquote", "pre", "section", "article", "table",
                                      "ul", "ol",  "hr", "figcaption", "caption", "aside", "header", "footer"};
    THtmlEntities entities;
    xml.setEntityResolver(&entities);
    int pre = 0;
    bool cellStarted = false;
    auto flush = [&]() { out.End(pre ? TEnd::NonEmpty : TEnd::Trimmed); };
    QString piece;
    auto add = [&](QStringView text) {
        piece.clear();
        if (pre) {
            for (QChar c : text) {
                if (c == QLatin1Char('\n')) {
                    out.Add(piece);
                    piece.clear();
                    flush();
                } else {
                    piece += c;
                }
            }
            out.Add(piece);
            return;
        }
        bool space = !out.LineEmpty() && out.Line().endsWith(QLatin1Char(' '));
        for (QChar c : text) {
            if (c.isSpace() && c != QChar(0xA0)) {
                if ((!out.LineEmpty() || !piece.isEmpty()) && !space)
                    piece += QLatin1Char(' ');
                space = true;
            } else {
                piece += c;
                space = false;
            }
        }
        out.Add(piece);
    };
    while (!xml.atEnd() && !out.Done()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.name().toString().toLower();
            if (name == u"head" || name == u"script" || name == u"style") {
                xml.skipCurrentElement();
            } else if (name == u"br") {
                flush();
            } else if (name == u"td" || name == u"th") {
                if (cellStarted)
                    out.Add(QLatin1Char('\t'));
                cellStarted = true;
            } else if (blocks.contains(name)) {
                flush();
                cellStarted = false;
                if (name == u"pre")
                    ++pre;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QString name = xml.name().toString().toLower();
            if (blocks.contains(name)) {
                flush();
                if (name == u"pre")
                    --pre;
            }
        } else if (token == QXmlStreamReader::Characters) {
            add(xml.text());
        } else if (token == QXmlStreamReader::EntityReference) {
            add(entities.resolveUndeclaredEntity(xml.name().toString()));
        }
    }
    return !xml.hasError();
}

// Runs a parser over one part: the part's text runs and entities bounded first, the lines
// before a fault kept (the line the fault cut too), the fault's message in error. Over: the
// part would produce more than the document may.
enum class TPartResult { Ok, Malformed, Over };

template <class TParse>
TPartResult ParsePart(QByteArray xml, TTextOut &out, QString *error, TParse &&parse, bool keepCutLine = true)
{
    QString why;
    const qint64 left = out.Limits().textBytes - out.Produced();
    if (!BoundTextRuns(xml, qsizetype(out.Limits().lineChars), std::min(left, out.Limits().lineChars), &why)) {
        if (error)
            *error = why;
        return TPartResult::Over;
    }
    QXmlStreamReader reader(xml);
    const bool ok = parse(reader, out);
    if (!out.LineEmpty() && (ok || keepCutLine))
        out.End();
    if (out.Over())
        return TPartResult::Over;
    if (ok || out.Stopped())
        return TPartResult::Ok;
    Finish(reader, error);
    return TPartResult::Malformed;
}

template <class TParse>
bool AppendLines(const QByteArray &xml, TDocumentLines &lines, QString *error, TParse &&parse)
{
    TCollectLines sink(lines);
    const TDocumentLimits limits;
    TTextOut out(sink, limits);
    return ParsePart(xml, out, error, parse) == TPartResult::Ok;
}

// A chapter that is not well-formed XML read again as HTML would be read: the lines before
// its fault were given already and come out the same, so they are passed over.
TPartResult ParseChapter(const QByteArray &xml, TTextOut &out, QString *error)
{
    const qint64 produced = out.Produced(), lines = out.LinesGiven();
    const TPartResult first = ParsePart(xml, out, error, ParseXhtml, false);
    if (first != TPartResult::Malformed)
        return first;
    const qint64 given = out.LinesGiven() - lines;
    out.Rewind(produced, lines);
    out.SkipLines(given);
    const TPartResult second = ParsePart(LenientXhtml(xml), out, nullptr, ParseXhtml);
    out.SkipLines(0);
    return second;
}

} // namespace

bool AppendWordLines(const QByteArray &xml, TDocumentLines &lines, QString *error)
{
    return AppendLines(xml, lines, error, [](QXmlStreamReader &r, TTextOut &o) { return ParseWord(r, o); });
}

bool AppendSharedStrings(const QByteArray &xml, std::vector<QString> &strings, QString *error)
{
    TDocumentLines none;
    return AppendLines(xml, none, error,
                       [&](QXmlStreamReader &r, TTextOut &o) { return ParseSharedStrings(r, strings, o); });
}

bool AppendSheetLines(const QByteArray &xml, const std::vector<QString> &sharedStrings, TDocumentLines &lines,
                      QString *error)
{
    return AppendLines(xml, lines, error,
                       [&](QXmlStreamReader &r, TTextOut &o) { return ParseSheet(r, sharedStrings, o); });
}

bool AppendSlideLines(const QByteArray &xml, TDocumentLines &lines, QString *error)
{
    return AppendLines(xml, lines, error, [](QXmlStreamReader &r, TTextOut &o) { return ParseSlide(r, o); });
}

bool AppendOdfLines(const QByteArray &xml, TDocumentLines &lines, QString *error)
{
    return AppendLines(xml, lines, error, [](QXmlStreamReader &r, TTextOut &o) { return ParseOdf(r, o); });
}

bool AppendXhtmlLines(const QByteArray &xml, TDocumentLines &lines, QString *error)
{
    TCollectLines sink(lines);
    const TDocumentLimits limits;
    TTextOut out(sink, limits);
    return ParseChapter(xml, out, error) == TPartResult::Ok;
}

namespace {

// The number in a part's name ("ppt/slides/slide12.xml" gives 12), for the order of slides and
// sheets: the ZIP keeps them in any order, and by name slide10 would come before slide2.
qint64 PartNumber(const QByteArray &name)
{
    qsizetype end = name.lastIndexOf('.');
    if (end < 0)
        end = name.size();
    qsizetype start = end;
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9')
        --start;
    return start < end ? name.mid(start, std::min<qsizetype>(end - start, 15)).toLongLong() : 0;
}

bool PartWanted(TDocumentKind kind, const QByteArray &name)
{
    switch (kind) {
    case TDocumentKind::Ooxml:
        return name == "word/document.xml" || name == "word/footnotes.xml" || name == "word/endnotes.xml" ||
               (name.startsWith("word/header") && name.endsWith(".xml")) ||
               (name.startsWith("word/footer") && name.endsWith(".xml")) || name == "xl/sharedStrings.xml" ||
               (name.startsWith("xl/worksheets/sheet") && name.endsWith(".xml")) ||
               (name.startsWith("ppt/slides/slide") && name.endsWith(".xml"));
    case TDocumentKind::Odf: return name == "content.xml" || name == "styles.xml";
    case TDocumentKind::Epub: {
        const QByteArray lower = name.toLower();
        return lower.endsWith(".xhtml") || lower.endsWith(".html") || lower.endsWith(".htm") ||
               lower.endsWith(".opf") || name == "META-INF/container.xml";
    }
    default: return false;
    }
}

using TParts = std::map<QByteArray, QByteArray>;

std::vector<QByteArray> Numbered(const TParts &parts, QByteArrayView prefix)
{
    std::vector<QByteArray> names;
    for (const auto &[name, xml] : parts)
        if (name.startsWith(prefix))
            names.push_back(name);
    std::stable_sort(names.begin(), names.end(),
                     [](const QByteArray &a, const QByteArray &b) { return PartNumber(a) < PartNumber(b); });
    return names;
}

// The chapters of an EPUB in reading order: the spine of the package document named by
// META-INF/container.xml; without one, the XHTML parts in the order of the ZIP.
std::vector<QByteArray> EpubChapters(const TParts &parts, const std::vector<QByteArray> &zipOrder,
                                     const TDocumentLimits &limits)
{
    // The package files are XML like the chapters, and bounded alike: one whose entities would
    // expand too far is taken as missing.
    auto bounded = [&](QByteArray xml) {
        QString why;
        return BoundTextRuns(xml, qsizetype(limits.lineChars), limits.lineChars, &why) ? xml : QByteArray();
    };
    QByteArray opfName;
    if (auto c = parts.find("META-INF/container.xml"); c != parts.end()) {
        QXmlStreamReader xml(bounded(c->second));
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"rootfile") {
                opfName = Attribute(xml, u"full-path").toUtf8();
                break;
            }
    }
    std::vector<QByteArray> chapters;
    if (auto o = parts.find(opfName); !opfName.isEmpty() && o != parts.end()) {
        const QByteArray base = opfName.left(opfName.lastIndexOf('/') + 1);
        QHash<QString, QByteArray> manifest;
        QXmlStreamReader xml(bounded(o->second));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"item")
                manifest.insert(Attribute(xml, u"id").toString(),
                                base + QByteArray::fromPercentEncoding(Attribute(xml, u"href").toUtf8()));
            else if (xml.name() == u"itemref" && manifest.contains(Attribute(xml, u"idref").toString()))
                chapters.push_back(manifest.value(Attribute(xml, u"idref").toString()));
        }
    }
    // A chapter the spine lists again is read once: a spine of one chapter a hundred thousand
    // times would otherwise make a few kilobytes a text of gigabytes.
    QSet<QByteArray> seen;
    chapters.erase(std::remove_if(chapters.begin(), chapters.end(),
                                  [&](const QByteArray &name) {
                                      if (seen.contains(name))
                                          return true;
                                      seen.insert(name);
                                      return false;
                                  }),
                   chapters.end());
    if (chapters.empty())
        for (const QByteArray &name : zipOrder)
            if (!name.endsWith(".opf") && name != "META-INF/container.xml")
                chapters.push_back(name);
    return chapters;
}

} // namespace

bool ReadContainerText(TArchiveReader &reader, TDocumentKind kind, TTextSink &sink)
{
    TParts parts;
    std::vector<QByteArray> zipOrder;
    qint64 total = 0;
    const qint64 max = reader.Limits().textBytes;
    TArchiveMember member;
    while (reader.Next(member)) {
        if (!PartWanted(kind, member.name))
            continue;
        QByteArray xml;
        if (!reader.ReadAll(xml, max - total))
            return false;
        total += xml.size();
        zipOrder.push_back(member.name);
        parts[member.name] = std::move(xml);
    }
    if (reader.Stopped())
        return false;

    TTextOut out(sink, reader.Limits());
    bool over = false;
    auto parse = [&](const QByteArray &name, auto &&parser) {
        auto p = parts.find(name);
        if (p == parts.end() || out.Done())
            return;
        QString error;
        TPartResult result;
        if constexpr (std::is_same_v<std::decay_t<decltype(parser)>, TPartResult (*)(const QByteArray &, TTextOut &, QString *)>)
            result = parser(p->second, out, &error);
        else
            result = ParsePart(p->second, out, &error, parser);
        // The XML is not needed again: its memory goes before the next part is read.
        parts.erase(p);
        if (result == TPartResult::Malformed)
            reader.NoteCut(MemberPath(reader.Where(), name), QStringLiteral("fehlerhaftes XML, Rest des Teils übersprungen: %1").arg(error));
        else if (result == TPartResult::Over && !over) {
            over = true;
            reader.NoteCut(reader.Where(), error.isEmpty() ? QStringLiteral("Text länger als %1 Zeichen")
                                                                 .arg(QLocale(QLocale::German).toString(reader.Limits().textBytes))
                                                           : error);
        }
    };
    auto word = [](QXmlStreamReader &r, TTextOut &o) { return ParseWord(r, o); };
    switch (kind) {
    case TDocumentKind::Ooxml: {
        parse("word/document.xml", word);
        for (const char *prefix : {"word/header", "word/footer"})
            for (const QByteArray &name : Numbered(parts, prefix))
                parse(name, word);
        parse("word/footnotes.xml", word);
        parse("word/endnotes.xml", word);
        std::vector<QString> shared;
        parse("xl/sharedStrings.xml", [&](QXmlStreamReader &r, TTextOut &o) { return ParseSharedStrings(r, shared, o); });
        for (const QByteArray &name : Numbered(parts, "xl/worksheets/sheet"))
            parse(name, [&](QXmlStreamReader &r, TTextOut &o) { return ParseSheet(r, shared, o); });
        for (const QByteArray &name : Numbered(parts, "ppt/slides/slide"))
            parse(name, [](QXmlStreamReader &r, TTextOut &o) { return ParseSlide(r, o); });
        break;
    }
    case TDocumentKind::Odf:
        parse("content.xml", [](QXmlStreamReader &r, TTextOut &o) { return ParseOdf(r, o); });
        parse("styles.xml", [](QXmlStreamReader &r, TTextOut &o) { return ParseOdf(r, o, true); });
        break;
    case TDocumentKind::Epub:
        for (const QByteArray &name : EpubChapters(parts, zipOrder, reader.Limits()))
            parse(name, &ParseChapter);
        break;
    default: break;
    }
    return !over && !out.Over();
}

bool ReadContainerLines(TArchiveReader &reader, TDocumentKind kind, TDocumentLines &lines)
{
    TCollectLines sink(lines);
    return ReadContainerText(reader, kind, sink);
}

namespace {

// The end of the markup that starts at i (a "<"), or the end of the text.
qsizetype MarkupEnd(const QByteArray &xml, qsizetype i)
{
    auto after = [&](const char *close, qsizetype from) {
        const qsizetype at = xml.indexOf(close, from);
        return at < 0 ? xml.size() : at + qsizetype(qstrlen(close));
    };
    const QByteArrayView rest = QByteArrayView(xml).sliced(i);
    if (rest.startsWith("<!--"))
        return after("-->", i + 4);
    if (rest.startsWith("<![CDATA["))
        return after("]]>", i + 9);
    if (rest.startsWith("<?"))
        return after("?>", i + 2);
    char quote = 0;
    int brackets = 0; // a DOCTYPE's internal subset
    for (qsizetype j = i + 1; j < xml.size(); ++j) {
        const char c = xml[j];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            --brackets;
        } else if (c == '>' && brackets <= 0) {
            return j + 1;
        }
    }
    return xml.size();
}

// A place at or after p where text can be cut: not inside a UTF-8 sequence or an entity.
qsizetype SafeCut(const QByteArray &xml, qsizetype p, qsizetype end)
{
    const qsizetype amp = xml.lastIndexOf('&', p - 1);
    if (amp >= 0 && p - amp < 40 && xml.indexOf(';', amp) >= p) {
        const qsizetype semi = xml.indexOf(';', amp);
        if (semi >= 0 && semi - amp < 40)
            p = semi + 1;
    }
    while (p < end && (uchar(xml[p]) & 0xC0) == 0x80)
        ++p;
    return std::min(p, end);
}

// The characters the internal entities of the part's DTD would expand to in its body; -1 when
// that cannot be judged (parameter entities, a cycle, too many declarations): such a part is
// not read.
qint64 EntityExpansion(const QByteArray &xml)
{
    const qsizetype doctype = xml.indexOf("<!DOCTYPE");
    if (doctype < 0)
        return 0;
    const qsizetype end = MarkupEnd(xml, doctype);
    const QString subset = QString::fromUtf8(QByteArrayView(xml).sliced(doctype, end - doctype));
    static const QRegularExpression decl(QStringLiteral("<!ENTITY\\s+(%\\s+)?([^\\s\"']+)\\s+(\"([^\"]*)\"|'([^']*)')?"));
    QHash<QString, QString> values;
    for (auto it = decl.globalMatch(subset); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty() || values.size() > 1000)
            return -1;
        values.insert(m.captured(2), m.captured(4) + m.captured(5));
    }
    if (values.isEmpty())
        return 0;
    constexpr qint64 huge = qint64(1) << 50;
    QHash<QString, qint64> lengths;
    std::function<qint64(const QString &, int)> length = [&](const QString &name, int depth) -> qint64 {
        if (auto l = lengths.constFind(name); l != lengths.constEnd())
            return *l;
        if (depth > 16)
            return huge;
        const QString &value = values[name];
        qint64 total = value.size();
        for (auto r = values.constBegin(); r != values.constEnd(); ++r) {
            const qint64 count = value.count(QLatin1Char('&') + r.key() + QLatin1Char(';'));
            if (count > 0)
                total = std::min(huge, total + count * length(r.key(), depth + 1));
        }
        lengths.insert(name, total);
        return total;
    };
    const QByteArrayView body = QByteArrayView(xml).sliced(end);
    qint64 expansion = 0;
    for (auto v = values.constBegin(); v != values.constEnd(); ++v) {
        const qint64 count = body.count(QByteArray('&' + v.key().toUtf8() + ';'));
        if (count > 0)
            expansion = std::min(huge, expansion + std::min(huge / count, length(v.key(), 0)) * count);
    }
    return expansion;
}

bool BoundTextRuns(QByteArray &xml, qsizetype maxRun, qint64 maxExpansion, QString *why)
{
    if (xml.contains("<!ENTITY")) {
        const qint64 expansion = EntityExpansion(xml);
        if (expansion < 0 || expansion > maxExpansion) {
            *why = QStringLiteral("Entitäten ergäben mehr als %1 Zeichen").arg(QLocale(QLocale::German).toString(maxExpansion));
            return false;
        }
    }
    if (xml.size() <= maxRun)
        return true;
    QByteArray out;
    qsizetype copied = 0;
    auto cutRun = [&](qsizetype from, qsizetype to, const char *cut) {
        for (qsizetype p = from + maxRun; p < to; p += maxRun) {
            p = SafeCut(xml, p, to);
            if (p >= to)
                break;
            if (out.isEmpty())
                out.reserve(xml.size() + xml.size() / maxRun * 16);
            out.append(QByteArrayView(xml).sliced(copied, p - copied)).append(cut);
            copied = p;
        }
    };
    for (qsizetype i = 0; i < xml.size();) {
        if (xml[i] == '<') {
            const qsizetype end = MarkupEnd(xml, i);
            if (end - i > maxRun && QByteArrayView(xml).sliced(i).startsWith("<![CDATA["))
                cutRun(i + 9, end - 3, "]]><![CDATA[");
            i = end;
            continue;
        }
        qsizetype end = xml.indexOf('<', i);
        if (end < 0)
            end = xml.size();
        if (end - i > maxRun)
            cutRun(i, end, "<!---->");
        i = end;
    }
    if (copied == 0)
        return true;
    out.append(QByteArrayView(xml).sliced(copied));
    xml = std::move(out);
    return true;
}

bool IsNameChar(char c)
{
    return std::isalnum(uchar(c)) || c == '_' || c == ':' || c == '-' || c == '.' || uchar(c) >= 0x80;
}

QByteArray LenientXhtml(const QByteArray &xml)
{
    static const QSet<QByteArray> voids{"br", "hr", "img", "meta", "link", "input", "col", "area", "base", "wbr"};
    QByteArray out;
    out.reserve(xml.size() + 64);
    for (qsizetype i = 0; i < xml.size();) {
        const char c = xml[i];
        if (c == '&') {
            qsizetype j = i + 1;
            if (j < xml.size() && xml[j] == '#')
                ++j;
            while (j < xml.size() && IsNameChar(xml[j]))
                ++j;
            if (j < xml.size() && xml[j] == ';' && j > i + 1)
                out.append(QByteArrayView(xml).sliced(i, j + 1 - i)), i = j + 1;
            else
                out.append("&amp;"), ++i;
            continue;
        }
        if (c != '<') {
            out.append(c);
            ++i;
            continue;
        }
        const QByteArrayView rest = QByteArrayView(xml).sliced(i);
        if (rest.startsWith("<!") || rest.startsWith("<?")) {
            const qsizetype end = MarkupEnd(xml, i);
            out.append(QByteArrayView(xml).sliced(i, end - i));
            i = end;
            continue;
        }
        // A tag: "<" or "</", a name, then white space, "/" or ">".
        qsizetype j = i + 1 + (rest.size() > 1 && rest[1] == '/');
        const qsizetype nameStart = j;
        if (j < xml.size() && (std::isalpha(uchar(xml[j])) || xml[j] == '_'))
            while (j < xml.size() && IsNameChar(xml[j]))
                ++j;
        const bool tag = j > nameStart && j < xml.size() && (std::isspace(uchar(xml[j])) || xml[j] == '/' || xml[j] == '>');
        if (!tag) {
            out.append("&lt;");
            ++i;
            continue;
        }
        const qsizetype end = MarkupEnd(xml, i);
        QByteArray markup = xml.mid(i, end - i);
        const QByteArray name = xml.mid(nameStart, j - nameStart).toLower();
        if (rest[1] != '/' && voids.contains(name) && markup.endsWith(">") && !markup.endsWith("/>"))
            markup.insert(markup.size() - 1, '/');
        if (rest[1] == '/' && voids.contains(name))
            markup.clear(); // its start was closed already
        out.append(markup);
        i = end;
    }
    return out;
}

} // namespace
