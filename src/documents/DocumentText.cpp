#include "documents/DocumentText.h"

#include "documents/ArchiveReader.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>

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

void Flush(QString &line, TDocumentLines &lines)
{
    lines.push_back({line, 0});
    line.clear();
}

} // namespace

// Word keeps a paragraph's text in runs (w:r), each with its text elements (w:t), so a word
// typed in one go can lie in two runs when its formatting or its revision changed inside it;
// the runs of a paragraph are joined without a gap. Properties (w:pPr, w:rPr) are passed over:
// the tab stops of a paragraph's properties are w:tab elements too. Deleted text and field
// instructions are no text of the document.
bool AppendWordLines(const QByteArray &bytes, TDocumentLines &lines, QString *error)
{
    QXmlStreamReader xml(bytes);
    QString line;
    int depth = 0; // paragraphs open
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == u"p") {
                if (depth > 0 && !line.isEmpty())
                    Flush(line, lines);
                ++depth;
            } else if (name == u"t") {
                line += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (name == u"tab") {
                line += QLatin1Char('\t');
            } else if (name == u"br" || name == u"cr") {
                Flush(line, lines);
            } else if (name == u"pPr" || name == u"rPr" || name == u"delText" || name == u"instrText") {
                xml.skipCurrentElement();
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"p") {
            --depth;
            Flush(line, lines);
        }
    }
    if (!line.isEmpty())
        Flush(line, lines);
    return Finish(xml, error);
}

bool AppendSharedStrings(const QByteArray &bytes, std::vector<QString> &strings, QString *error)
{
    QXmlStreamReader xml(bytes);
    QString text;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == u"si")
                text.clear();
            else if (name == u"t")
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (name == u"rPh" || name == u"rPr") // the phonetic reading and run properties
                xml.skipCurrentElement();
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"si") {
            strings.push_back(text);
        }
    }
    return Finish(xml, error);
}

// A row of a sheet is a line, its cells separated by tabs. A cell holds its value (v) as text:
// for a shared string ("s") an index into the shared strings, for an inline string (is) the
// text in its own t elements.
bool AppendSheetLines(const QByteArray &bytes, const std::vector<QString> &sharedStrings, TDocumentLines &lines,
                      QString *error)
{
    QXmlStreamReader xml(bytes);
    QString line;
    bool firstCell = true;
    QString type, value;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == u"row") {
                line.clear();
                firstCell = true;
            } else if (name == u"c") {
                type = Attribute(xml, u"t").toString();
                value.clear();
            } else if (name == u"v") {
                value = xml.readElementText();
                if (type == u"s") {
                    bool ok = false;
                    const qsizetype i = value.toLongLong(&ok);
                    value = ok && i >= 0 && i < qsizetype(sharedStrings.size()) ? sharedStrings[size_t(i)] : QString();
                }
            } else if (name == u"t") {
                value += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (name == u"f" || name == u"rPh") {
                xml.skipCurrentElement();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = xml.name();
            if (name == u"c") {
                if (!firstCell)
                    line += QLatin1Char('\t');
                line += value;
                firstCell = false;
            } else if (name == u"row") {
                Flush(line, lines);
            }
        }
    }
    return Finish(xml, error);
}

bool AppendSlideLines(const QByteArray &bytes, TDocumentLines &lines, QString *error)
{
    QXmlStreamReader xml(bytes);
    QString line;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == u"t")
                line += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (name == u"br")
                Flush(line, lines);
            else if (name == u"tab")
                line += QLatin1Char('\t');
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"p") {
            Flush(line, lines);
        }
    }
    return Finish(xml, error);
}

// OpenDocument: a paragraph or heading is a line; in a table a row is a line, its cells
// separated by tabs and the paragraphs of a cell by a space. Repeated rows and cells are not
// repeated (a sheet ends in a million repeated empty rows). Spaces beyond one are text:s
// elements, tabs text:tab. Tracked deletions are no text.
bool AppendOdfLines(const QByteArray &bytes, TDocumentLines &lines, QString *error)
{
    QXmlStreamReader xml(bytes);
    QString line;
    int paragraphs = 0; // open paragraphs and headings
    int rows = 0;       // open table rows
    bool cellStarted = false, paragraphInCell = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == u"p" || name == u"h") {
                if (rows > 0) {
                    if (paragraphInCell)
                        line += QLatin1Char(' ');
                    paragraphInCell = true;
                } else if (paragraphs > 0 && !line.isEmpty()) {
                    Flush(line, lines);
                }
                ++paragraphs;
            } else if (name == u"table-row") {
                if (rows == 0 && !line.isEmpty())
                    Flush(line, lines);
                ++rows;
                cellStarted = false;
            } else if (name == u"table-cell" || name == u"covered-table-cell") {
                if (rows > 0) {
                    if (cellStarted)
                        line += QLatin1Char('\t');
                    cellStarted = true;
                    paragraphInCell = false;
                }
            } else if (name == u"s") {
                const int c = Attribute(xml, u"c").toInt();
                line += QString(std::clamp(c, 1, 1000), QLatin1Char(' '));
            } else if (name == u"tab") {
                line += QLatin1Char('\t');
            } else if (name == u"line-break") {
                if (rows > 0)
                    line += QLatin1Char(' ');
                else
                    Flush(line, lines);
            } else if (name == u"tracked-changes" || name == u"annotation") {
                xml.skipCurrentElement();
            }
        } else if (token == QXmlStreamReader::Characters) {
            if (paragraphs > 0)
                line += xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = xml.name();
            if (name == u"p" || name == u"h") {
                --paragraphs;
                if (rows == 0)
                    Flush(line, lines);
            } else if (name == u"table-row") {
                --rows;
                if (rows == 0) {
                    // A row of empty cells (the filling of a sheet) is no line.
                    if (!line.trimmed().isEmpty())
                        lines.push_back({line, 0});
                    line.clear();
                }
            }
        }
    }
    return Finish(xml, error);
}

// XHTML: the text of the body, a line for each block (paragraph, heading, list item, table
// cell row, line break); runs of white space in the source are one space, except in pre.
bool AppendXhtmlLines(const QByteArray &bytes, TDocumentLines &lines, QString *error)
{
    static const QSet<QString> blocks{"p",  "div", "h1", "h2", "h3",         "h4",    "h5",  "h6",      "li",
                                      "tr", "dt",  "dd", "blockquote", "pre", "section", "article", "table",
                                      "ul", "ol",  "hr", "figcaption", "caption", "aside", "header", "footer"};
    QXmlStreamReader xml(bytes);
    THtmlEntities entities;
    xml.setEntityResolver(&entities);
    QString line;
    int pre = 0;
    bool cellStarted = false;
    auto flush = [&]() {
        const QString t = pre ? line : line.trimmed();
        if (!t.isEmpty())
            lines.push_back({t, 0});
        line.clear();
    };
    auto add = [&](QStringView text) {
        if (pre) {
            for (QChar c : text) {
                if (c == QLatin1Char('\n'))
                    flush();
                else
                    line += c;
            }
            return;
        }
        for (QChar c : text) {
            if (c.isSpace() && c != QChar(0xA0)) {
                if (!line.isEmpty() && !line.endsWith(QLatin1Char(' ')))
                    line += QLatin1Char(' ');
            } else {
                line += c;
            }
        }
    };
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.name().toString().toLower();
            if (name == u"head" || name == u"script" || name == u"style") {
                xml.skipCurrentElement();
            } else if (name == u"br") {
                flush();
            } else if (name == u"td" || name == u"th") {
                if (cellStarted)
                    line += QLatin1Char('\t');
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
    flush();
    return Finish(xml, error);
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
    case TDocumentKind::Odf: return name == "content.xml";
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
std::vector<QByteArray> EpubChapters(const TParts &parts, const std::vector<QByteArray> &zipOrder)
{
    QByteArray opfName;
    if (auto c = parts.find("META-INF/container.xml"); c != parts.end()) {
        QXmlStreamReader xml(c->second);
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
        QXmlStreamReader xml(o->second);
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
    if (chapters.empty())
        for (const QByteArray &name : zipOrder)
            if (!name.endsWith(".opf") && name != "META-INF/container.xml")
                chapters.push_back(name);
    return chapters;
}

} // namespace

bool ReadContainerLines(TArchiveReader &reader, TDocumentKind kind, TDocumentLines &lines)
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

    QString error;
    QByteArray failedPart;
    auto parse = [&](const QByteArray &name, auto &&parser) {
        auto p = parts.find(name);
        if (p == parts.end() || !failedPart.isEmpty())
            return;
        if (!parser(p->second))
            failedPart = name;
    };
    auto wordPart = [&](const QByteArray &xml) { return AppendWordLines(xml, lines, &error); };
    switch (kind) {
    case TDocumentKind::Ooxml: {
        parse("word/document.xml", wordPart);
        for (const char *prefix : {"word/header", "word/footer"})
            for (const QByteArray &name : Numbered(parts, prefix))
                parse(name, wordPart);
        parse("word/footnotes.xml", wordPart);
        parse("word/endnotes.xml", wordPart);
        std::vector<QString> shared;
        parse("xl/sharedStrings.xml", [&](const QByteArray &xml) { return AppendSharedStrings(xml, shared, &error); });
        for (const QByteArray &name : Numbered(parts, "xl/worksheets/sheet"))
            parse(name, [&](const QByteArray &xml) { return AppendSheetLines(xml, shared, lines, &error); });
        for (const QByteArray &name : Numbered(parts, "ppt/slides/slide"))
            parse(name, [&](const QByteArray &xml) { return AppendSlideLines(xml, lines, &error); });
        break;
    }
    case TDocumentKind::Odf:
        parse("content.xml", [&](const QByteArray &xml) { return AppendOdfLines(xml, lines, &error); });
        break;
    case TDocumentKind::Epub:
        for (const QByteArray &name : EpubChapters(parts, zipOrder))
            parse(name, [&](const QByteArray &xml) { return AppendXhtmlLines(xml, lines, &error); });
        break;
    default: break;
    }
    if (!failedPart.isEmpty())
        TArchiveReader::LogSkipped(reader.Where(),
                                   QStringLiteral("Rest nach fehlerhaftem XML in %1: %2")
                                       .arg(QString::fromUtf8(failedPart), error));
    return true;
}
