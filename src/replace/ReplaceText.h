#pragma once
// What a match is replaced by: the replacement text, with the groups of a pattern put in
// ($1, ${1}, ${name}, $name, and $$ for a dollar sign, as PCRE2's substitution reads them)
// and, when asked, written in the case of the match it replaces.
#include "replace/ReplaceMatches.h"

#include <QString>
#include <QStringView>
#include <memory>
#include <optional>
#include <vector>

// The case a match is written in, as far as it tells one.
enum class TCaseShape { AsTyped, Lower, Upper, Capitalized };
TCaseShape CaseShapeOf(QStringView match);
// The text in the shape: every letter lower or upper, or the first upper and the rest lower;
// AsTyped leaves it.
QString InCaseShape(const QString &text, TCaseShape shape);

class TReplacement {
public:
    // With a pattern the text is a template of groups; a group the pattern lacks, or a "$"
    // that starts none, throws EZolvError with the place named. A literal search takes the
    // text as it stands.
    TReplacement(const TReplaceQuery &query, const QString &text, bool keepCase);
    ~TReplacement();
    TReplacement(const TReplacement &) = delete;
    TReplacement &operator=(const TReplacement &) = delete;

    // The new text for the match [begin, end) (UTF-16 units of the decoded line). Nothing
    // when the pattern no longer matches exactly there.
    std::optional<QString> For(const std::u16string &line, qsizetype begin, qsizetype end);

    bool KeepsCase() const { return m_keepCase; }

private:
    struct TPiece {
        QString text; // literal text, or empty for a group
        int group = -1;
    };
    struct TCode;
    QString m_text;
    bool m_keepCase = false;
    std::vector<TPiece> m_pieces;
    std::unique_ptr<TCode> m_code; // only for a pattern with groups in the template
};

// The new text in the file's form: UTF-8, its page, or UTF-16 in its byte order. Nothing when
// the form cannot hold every character (a "?" in its place would be a silent loss).
std::optional<QByteArray> EncodeInForm(const QString &text, const TFileForm &form);
// The form's own text of bytes (a range of the file).
QString DecodeInForm(QByteArrayView bytes, const TFileForm &form);
