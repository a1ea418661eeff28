/*
 * A dialog that lets the user pick which planned replacements to write, shows them, and runs the
 * write. The planner callback makes the plans, given whether case is to be kept. Each plan becomes
 * a top-level tree item and each of its edits a checkable child, both carrying the plan and edit
 * indexes. Ticking boxes updates m_plans directly, and the lower pane shows a marked
 * before-and-after view of the current file. Apply hands m_plans to WriteReplace, closes the
 * dialog and passes the result to the done callback.
 */
#include "replace/ui/ReplaceDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "support/ui/ThemeColors.h"

namespace {

// Both roles are set on every item, so handlers can map any item straight back to m_plans.
constexpr int kFileRole = Qt::UserRole;     // index of the plan
constexpr int kEditRole = Qt::UserRole + 1; // index of the edit, -1 for a file

// Each tab becomes four non-breaking spaces so that it keeps some width in the HTML view.
QString Escaped(QStringView text) { return text.toString().toHtmlEscaped().replace(u'\t', QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;")); }

// One line as HTML with the part [from, from + length) marked.
QString MarkedLine(const QString &line, qsizetype from, qsizetype length, const QString &style)
{
    return Escaped(QStringView(line).left(from)) + QStringLiteral("<span style=\"%1\">").arg(style) +
           Escaped(QStringView(line).mid(from, length)) + QStringLiteral("</span>") +
           Escaped(QStringView(line).mid(from + length));
}

// A mark's background: the text background tinted towards a hue, so that removed and
// inserted parts read as red and green on a light theme and on a dark one alike; its ink is
// the theme's text colour, kept readable on the tint.
QString MarkStyle(const QPalette &palette, const QColor &hue, const char *extra)
{
    const QColor base = palette.color(QPalette::Base);
    // 35% hue and 65% base: on a white base, the red hue (230,40,40) gives about (246,180,180).
    constexpr double share = 0.35;
    const QColor tint = QColor::fromRgbF(float(base.redF() * (1 - share) + hue.redF() * share),
                                         float(base.greenF() * (1 - share) + hue.greenF() * share),
                                         float(base.blueF() * (1 - share) + hue.blueF() * share));
    const QColor ink = ReadableOn(palette.color(QPalette::Text), tint);
    return QStringLiteral("background-color:%1; color:%2;%3")
        .arg(tint.name(), ink.name(), QLatin1String(extra));
}

} // namespace

TReplaceDialog::TReplaceDialog(std::function<std::vector<TFilePlan>(bool)> planner,
                               std::function<void(const TReplaceRun &)> done, QWidget *parent)
    : QDialog(parent), m_planner(std::move(planner)), m_done(std::move(done))
{
    setObjectName(QStringLiteral("DlgReplace"));
    setWindowTitle(QStringLiteral("Ersetzen"));
    setAccessibleName(QStringLiteral("Ersetzen"));
    resize(900, 600);

    TvReplaceFiles = new QTreeWidget(this);
    TvReplaceFiles->setObjectName(QStringLiteral("TvReplaceFiles"));
    TvReplaceFiles->setAccessibleName(QStringLiteral("Dateien und Fundstellen"));
    TvReplaceFiles->setColumnCount(1);
    TvReplaceFiles->header()->hide();
    EdtReplaceChanges = new QTextEdit(this);
    EdtReplaceChanges->setObjectName(QStringLiteral("EdtReplaceChanges"));
    EdtReplaceChanges->setAccessibleName(QStringLiteral("Änderungen"));
    EdtReplaceChanges->setReadOnly(true);
    EdtReplaceChanges->setLineWrapMode(QTextEdit::NoWrap);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(TvReplaceFiles);
    split->addWidget(EdtReplaceChanges);

    LblReplaceCount = new QLabel(this);
    LblReplaceCount->setObjectName(QStringLiteral("LblReplaceCount"));
    auto check = [this](const char *name, const QString &caption) {
        auto *c = new QCheckBox(caption, this);
        c->setObjectName(QLatin1String(name));
        c->setAccessibleName(caption);
        return c;
    };
    ChkKeepCase = check("ChkKeepCase", QStringLiteral("Groß-/Kleinschreibung beibehalten"));
    ChkKeepDate = check("ChkKeepDate", QStringLiteral("Änderungsdatum beibehalten"));
    PbReplace = new QProgressBar(this);
    PbReplace->setObjectName(QStringLiteral("PbReplace"));
    PbReplace->setAccessibleName(QStringLiteral("Fortschritt"));
    PbReplace->hide();
    BtnReplace = new QPushButton(QStringLiteral("&Ersetzen"), this);
    BtnReplace->setObjectName(QStringLiteral("BtnReplace"));
    BtnReplace->setAccessibleName(QStringLiteral("Ersetzen"));
    BtnReplace->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAccessibleName(QStringLiteral("Abbrechen"));

    auto *options = new QHBoxLayout;
    options->addWidget(ChkKeepCase);
    options->addWidget(ChkKeepDate);
    options->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(LblReplaceCount, 1);
    buttons->addWidget(PbReplace, 1);
    buttons->addWidget(BtnReplace);
    buttons->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(options);
    layout->addLayout(buttons);

    // Keeping case changes the replacement texts, so that box plans again; the date box is only
    // read when Apply runs.
    connect(TvReplaceFiles, &QTreeWidget::itemChanged, this, &TReplaceDialog::ItemChanged);
    connect(TvReplaceFiles, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { ShowChanges(current); });
    connect(ChkKeepCase, &QCheckBox::toggled, this, [this] { Plan(); });
    connect(BtnReplace, &QPushButton::clicked, this, &TReplaceDialog::Apply);
    // While a write runs, Cancel only sets m_cancel, which the progress callback checks before
    // each file; otherwise it closes the dialog.
    connect(BtnCancel, &QPushButton::clicked, this, [this] {
        if (m_running)
            m_cancel = true;
        else
            reject();
    });
    // Fills the tree at once, so the dialog opens with the first file shown.
    Plan();
}

void TReplaceDialog::Plan()
{
    // The choices made so far survive a new plan: the same files, the same matches.
    std::vector<TFilePlan> plans = m_planner(ChkKeepCase->isChecked());
    // Choices are matched by position, and only when the number of plans (and of edits in a plan)
    // is unchanged; otherwise the new plans keep their own choices.
    if (plans.size() == m_plans.size()) {
        for (size_t i = 0; i < plans.size(); ++i) {
            plans[i].chosen = m_plans[i].chosen;
            if (plans[i].edits.size() == m_plans[i].edits.size())
                for (size_t k = 0; k < plans[i].edits.size(); ++k)
                    plans[i].edits[k].chosen = m_plans[i].edits[k].chosen;
        }
    }
    m_plans = std::move(plans);
    Fill();
}

void TReplaceDialog::Fill()
{
    // Keeps ItemChanged from treating the check states set here as user choices.
    m_filling = true;
    TvReplaceFiles->clear();
    for (size_t i = 0; i < m_plans.size(); ++i) {
        const TFilePlan &plan = m_plans[i];
        // Plans with neither a skip reason nor any edits get no item at all.
        if (plan.skipped.isEmpty() && plan.edits.empty())
            continue;
        auto *file = new QTreeWidgetItem(TvReplaceFiles);
        file->setData(0, kFileRole, qulonglong(i));
        file->setData(0, kEditRole, -1);
        const QString path = QFile::decodeName(plan.path);
        if (!plan.skipped.isEmpty()) {
            // Shown, so nothing is left out silently, but it cannot be chosen.
            file->setText(0, QStringLiteral("%1 – wird nicht geändert: %2").arg(path, plan.skipped));
            file->setFlags(Qt::ItemIsEnabled);
            continue;
        }
        file->setText(0, path);
        // Auto-tristate makes the file's box follow its children, and clicking it sets them all.
        file->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        for (size_t k = 0; k < plan.edits.size(); ++k) {
            const TReplaceEdit &e = plan.edits[k];
            auto *edit = new QTreeWidgetItem(file);
            edit->setData(0, kFileRole, qulonglong(i));
            edit->setData(0, kEditRole, int(k));
            edit->setText(0, QStringLiteral("Zeile %1: „%2“ → „%3“").arg(e.line).arg(e.oldText, e.newText));
            edit->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            // An edit shows as ticked only when both the plan and the edit are chosen.
            edit->setCheckState(0, plan.chosen && e.chosen ? Qt::Checked : Qt::Unchecked);
        }
        file->setExpanded(true);
    }
    m_filling = false;
    // Making the first item current triggers ShowChanges through currentItemChanged.
    if (TvReplaceFiles->topLevelItemCount() > 0)
        TvReplaceFiles->setCurrentItem(TvReplaceFiles->topLevelItem(0));
    UpdateCount();
}

void TReplaceDialog::ItemChanged(QTreeWidgetItem *item)
{
    if (m_filling || !item)
        return;
    const size_t file = size_t(item->data(0, kFileRole).toULongLong());
    const int edit = item->data(0, kEditRole).toInt();
    if (file >= m_plans.size())
        return;
    // A file's box changes all of its occurrences (the tree does that); the occurrences' boxes
    // are what counts.
    if (edit >= 0 && size_t(edit) < m_plans[file].edits.size()) {
        m_plans[file].edits[size_t(edit)].chosen = item->checkState(0) == Qt::Checked;
        // Touching any edit box sets the plan's own chosen flag, so from then on the edit boxes
        // decide.
        m_plans[file].chosen = true;
    }
    UpdateCount();
}

void TReplaceDialog::UpdateCount()
{
    qsizetype replacements = 0, files = 0;
    for (const TFilePlan &plan : m_plans) {
        // Only plans that want a write count; the button stays disabled during a run or when
        // nothing is chosen.
        if (!plan.WantsWrite())
            continue;
        ++files;
        replacements += plan.ChosenCount();
    }
    LblReplaceCount->setText(ReplaceCountText(replacements, files));
    BtnReplace->setEnabled(files > 0 && !m_running);
}

void TReplaceDialog::ShowChanges(QTreeWidgetItem *item)
{
    EdtReplaceChanges->clear();
    if (!item)
        return;
    // A file item and each of its edit items show the same view: all edits of that file, chosen or
    // not.
    const size_t file = size_t(item->data(0, kFileRole).toULongLong());
    if (file >= m_plans.size())
        return;
    const TFilePlan &plan = m_plans[file];
    const QString removed = MarkStyle(EdtReplaceChanges->palette(), QColor(230, 40, 40), " text-decoration:line-through");
    const QString inserted = MarkStyle(EdtReplaceChanges->palette(), QColor(40, 200, 40), "");
    QString html = QStringLiteral("<pre>");
    for (const TReplaceEdit &e : plan.edits) {
        // Each edit's after line is rebuilt from its own line text, independent of other edits on
        // the same line.
        const QString after = QString(e.lineText).replace(e.column, e.oldText.size(), e.newText);
        html += QStringLiteral("Zeile %1\n").arg(e.line);
        html += QStringLiteral("- ") +
                MarkedLine(e.lineText, e.column, e.oldText.size(), removed) +
                u'\n';
        html += QStringLiteral("+ ") + MarkedLine(after, e.column, e.newText.size(), inserted) +
                QStringLiteral("\n\n");
    }
    html += QStringLiteral("</pre>");
    EdtReplaceChanges->setHtml(html);
}

void TReplaceDialog::Apply()
{
    // The write runs on the GUI thread with its inputs disabled; the between callback pumps events
    // so that progress shows and Cancel can be clicked.
    m_running = true;
    m_cancel = false;
    BtnReplace->setEnabled(false);
    TvReplaceFiles->setEnabled(false);
    ChkKeepCase->setEnabled(false);
    ChkKeepDate->setEnabled(false);
    PbReplace->show();
    // A copy, so that the date choice and progress callback set here do not stay in writeOptions.
    TReplaceWriteOptions options = writeOptions;
    options.keepMTime = ChkKeepDate->isChecked();
    options.between = [this](qsizetype done, qsizetype total) {
        // The progress bar takes int, so the counts are clamped to INT_MAX.
        PbReplace->setMaximum(int(std::min<qsizetype>(total, INT_MAX)));
        PbReplace->setValue(int(std::min<qsizetype>(done, INT_MAX)));
        QApplication::processEvents();
        return !m_cancel;
    };
    const TReplaceRun run = WriteReplace(m_plans, options);
    m_running = false;
    // Accepted whether the run finished or was cancelled; the result reaches the done callback
    // after the dialog has closed.
    accept();
    if (m_done)
        m_done(run);
}
