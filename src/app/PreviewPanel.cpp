#include "app/PreviewPanel.h"

#include "app/MainActions.h"
#include "app/ResultPanel.h"
#include "app/RunState.h"
#include "app/SearchPanel.h"
#include "app/StatusBar.h"
#include "app/Widgets.h"
#include "content/ContentTest.h"
#include "preview/FoundLines.h"
#include "preview/RunPreview.h"
#include "preview/ui/PreviewView.h"
#include "search/ResultList.h"
#include "settings/ProgramSettings.h"
#include "support/Busy.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QtMath>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

TPreviewPanel::TPreviewPanel(const TMainActions &a, std::function<bool()> inProgress, int smallIcon,
                             QWidget *parent)
    : QWidget(parent), m_actions(a), m_inProgress(std::move(inProgress))
{
    QToolBar *bar = SetUpLowerPanel(this, QStringLiteral("PnlPreview"), QStringLiteral("TbPreview"), smallIcon);
    m_bar = bar;
    setAccessibleName(QStringLiteral("Fundstellen"));
    bar->setAccessibleName(QStringLiteral("Befehle zu den Fundstellen"));

    ChkPreview = new QCheckBox(QStringLiteral("&Fundstellen anzeigen"), bar);
    ChkPreview->setObjectName(QStringLiteral("ChkPreview"));
    ChkPreview->setAccessibleName(a.ActShowPreview->text());
    ChkPreview->setToolTip(a.ActShowPreview->toolTip());
    ChkPreview->setChecked(a.ActShowPreview->isChecked());
    // The check box is the action's face: clicking it toggles the action, and the action's
    // state and enabled state show on it.
    connect(ChkPreview, &QCheckBox::clicked, a.ActShowPreview, &QAction::trigger);
    connect(a.ActShowPreview, &QAction::toggled, ChkPreview, &QCheckBox::setChecked);
    connect(a.ActShowPreview, &QAction::enabledChanged, ChkPreview, &QWidget::setEnabled);
    bar->addWidget(ChkPreview);

    EdtCountSurroundingLines = new QSpinBox(bar);
    EdtCountSurroundingLines->setObjectName(QStringLiteral("EdtCountSurroundingLines"));
    EdtCountSurroundingLines->setRange(0, 10);
    EdtCountSurroundingLines->setValue(0);
    bar->addWidget(EdtCountSurroundingLines);
    LblCountSurroundingLines = new QLabel(QStringLiteral("&Zeilen vor/nach Fundort anzeigen"), bar);
    LblCountSurroundingLines->setObjectName(QStringLiteral("LblCountSurroundingLines"));
    LblCountSurroundingLines->setContentsMargins(4, 0, 6, 0);
    LblCountSurroundingLines->setBuddy(EdtCountSurroundingLines);
    EdtCountSurroundingLines->setAccessibleName(PlainCaption(LblCountSurroundingLines->text()));
    bar->addWidget(LblCountSurroundingLines);
    bar->addSeparator();
    bar->addActions({a.ActSavePreview, a.ActPrintPreview, a.ActCopyPreview});
    bar->addSeparator();

    CbxSearchPreview = new QComboBox(bar);
    CbxSearchPreview->setObjectName(QStringLiteral("CbxSearchPreview"));
    CbxSearchPreview->setAccessibleName(QStringLiteral("Text in den Fundstellen suchen"));
    CbxSearchPreview->setEditable(true);
    // Its editor keeps the text unselected when the focus comes by Tab.
    CbxSearchPreview->setLineEdit(new TKeepTextLineEdit(CbxSearchPreview));
    CbxSearchPreview->setInsertPolicy(QComboBox::NoInsert);
    CbxSearchPreview->setMaxVisibleItems(12);
    CbxSearchPreview->setMinimumContentsLength(15);
    // This field alone completes typed text from its list.
    if (!CbxSearchPreview->completer())
        CbxSearchPreview->setCompleter(new QCompleter(CbxSearchPreview->model(), CbxSearchPreview));
    CbxSearchPreview->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    CbxSearchPreview->installEventFilter(this);
    bar->addWidget(CbxSearchPreview);
    bar->addAction(a.ActSearchPreview);
    NameToolButtons(bar);

    RichEdit = new QTextEdit(this);
    RichEdit->setObjectName(QStringLiteral("RichEdit"));
    RichEdit->setAccessibleName(QStringLiteral("Fundstellen in den markierten Dateien"));
    RichEdit->setReadOnly(true);
    // A caret the arrow keys move: the focus shows in the view, and text can be selected
    // with the keyboard.
    RichEdit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Tab leaves the view, as it leaves every other control of the window.
    RichEdit->setTabChangesFocus(true);
    RichEdit->setUndoRedoEnabled(false);
    RichEdit->setLineWrapMode(QTextEdit::NoWrap);
    RichEdit->setAcceptRichText(true);
    RichEdit->setFrameShape(QFrame::NoFrame);
    RichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The system's fixed-width font, as the view's own font too: a text view gives its
    // document the widget's font whenever that changes (a platform theme sets the fonts of
    // every widget that has none of its own). Should the family be missing, the font
    // matching still picks a fixed-width one.
    QFont previewFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    previewFont.setPointSize(9);
    const QFontMetricsF metrics(previewFont);
    if (metrics.horizontalAdvance(QLatin1Char('i')) != metrics.horizontalAdvance(QLatin1Char('W'))) {
        // A platform that names no fixed-width font (or one that is not installed): the
        // font configuration's own.
        previewFont.setFamilies({QStringLiteral("monospace")});
        previewFont.setStyleHint(QFont::TypeWriter);
        previewFont.setFixedPitch(true);
    }
    RichEdit->setFont(previewFont);
    RichEdit->document()->setDefaultFont(previewFont);
    layout()->addWidget(RichEdit);
    static_cast<QVBoxLayout *>(layout())->setStretchFactor(RichEdit, 1);
    RichEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RichEdit, &QWidget::customContextMenuRequested, this, &TPreviewPanel::ShowViewMenu);

    connect(EdtCountSurroundingLines, &QSpinBox::valueChanged, this, &TPreviewPanel::CountSurroundingLinesChanged);
    connect(a.ActSearchPreview, &QAction::triggered, this, &TPreviewPanel::ActSearchPreviewExecute);
}

int TPreviewPanel::HeightForLines(int lines) const
{
    const QMargins margins = layout()->contentsMargins();
    const QFontMetrics text(RichEdit->document()->defaultFont());
    return margins.top() + margins.bottom() + m_bar->sizeHint().height() + layout()->spacing() +
           lines * text.lineSpacing() + 2 * qCeil(RichEdit->document()->documentMargin()) + 2 * RichEdit->frameWidth() +
           RichEdit->horizontalScrollBar()->sizeHint().height();
}

std::optional<TEditorPlace> TPreviewPanel::PlaceForEditor() const
{
    if (window()->focusWidget() != RichEdit)
        return std::nullopt;
    return PreviewPlaceAt(RichEdit->textCursor());
}

void TPreviewPanel::ShowViewMenu(const QPoint &pos)
{
    // The view's own entries (copy, select all) and, first, the editor at the line under the
    // mouse; off where no file's line is, and while work holds the window.
    std::unique_ptr<QMenu> menu(RichEdit->createStandardContextMenu(pos));
    const std::optional<TEditorPlace> place = PreviewPlaceAt(RichEdit->cursorForPosition(pos));
    auto *editor = new QAction(QStringLiteral("Im Editor öffnen"), menu.get());
    editor->setObjectName(QStringLiteral("MnuPreviewOpenInEditor"));
    editor->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    editor->setShortcutContext(Qt::WidgetShortcut);
    editor->setEnabled(place.has_value() && !(m_run && !m_run->FIdle));
    if (place)
        connect(editor, &QAction::triggered, this, [this, p = *place] { emit OpenInEditorRequested(p); });
    QAction *first = menu->actions().value(0);
    menu->insertAction(first, editor);
    menu->insertSeparator(first);
    if (menuShower)
        menuShower(*menu);
    else
        menu->exec(RichEdit->viewport()->mapToGlobal(pos));
}

bool TPreviewPanel::HasPreview() const { return !RichEdit->document()->isEmpty(); }

void TPreviewPanel::ActSearchPreviewExecute()
{
    SearchPreviewStep(RichEdit, CbxSearchPreview->currentText(), m_lastSearchPreview);
}

bool TPreviewPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == CbxSearchPreview) {
        if (event->type() == QEvent::KeyPress)
            return CbxSearchPreviewKeyDown(static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                CbxSearchPreviewExit();
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TPreviewPanel::CbxSearchPreviewKeyDown(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    if (CbxSearchPreview->view()->isVisible())
        return false; // the key belongs to the open list
    m_actions.ActSearchPreview->trigger();
    return true;
}

void TPreviewPanel::CbxSearchPreviewExit()
{
    if (m_inProgress())
        return;
    AddFieldToHistory(CbxSearchPreview, 0);
}

void TPreviewPanel::EraseHistory() { EraseFieldHistory(CbxSearchPreview, 0); }

void TPreviewPanel::LoadSettings(const TProgramSettings &s) { SetHistoryItems(CbxSearchPreview, 0, s.searchPreviewHistory); }

void TPreviewPanel::SaveSettings(TProgramSettings &s) const { s.searchPreviewHistory = HistoryItems(CbxSearchPreview, 0); }

void TPreviewPanel::Clear() { RichEdit->clear(); }

int TPreviewPanel::CountSurroundingLines() const { return EdtCountSurroundingLines->value(); }

void TPreviewPanel::SetCountSurroundingLines(int count) { EdtCountSurroundingLines->setValue(count); }

// --- The analysis ---

void TPreviewPanel::ConnectAnalysis(const TResultList &results, const QItemSelectionModel &selection, TRunState &run,
                                    TStatusBar &status, std::function<void(bool idle)> setIdle)
{
    m_results = &results;
    m_selection = &selection;
    m_run = &run;
    m_status = &status;
    m_setIdle = std::move(setIdle);
}

void TPreviewPanel::AnalyzeSelectedFiles()
{
    if (m_run->FInProgress || m_run->FInSelecting || !m_selection->hasSelection())
        return;
    // A row selected while an analysis lets messages through starts a new analysis; the
    // one it interrupted then ends without writing into the new preview.
    const int thisAnalysis = ++m_analysis;
    TPreviewWriter writer(
        RichEdit,
        [this, thisAnalysis] {
            QCoreApplication::processEvents();
            return !m_run->FCancel && m_analysis == thisAnalysis;
        },
        m_run->FLastQuery.encodings);
    writer.Clear();
    // Without the preview or a content text there is nothing to show; the selection still
    // changes which actions apply.
    if (!m_actions.ActShowPreview->isChecked() || m_run->FLastQuery.term.isEmpty()) {
        m_setIdle(true);
        return;
    }
    m_run->FCancel = false;
    m_status->ShowAnalysing();
    QCoreApplication::processEvents();
    if (m_analysis != thisAnalysis)
        return;
    const auto report = qScopeGuard([&] {
        if (m_analysis == thisAnalysis)
            m_status->SetOccurrences(writer.Occurrences());
    });
    const TBusy busy(m_setIdle);
    // The selected rows in list order, taken once.
    QList<TEntryLocation> entries;
    for (int row = 0; row < m_results->Count(); ++row) {
        if (m_selection->isRowSelected(row, QModelIndex()))
            entries.append(m_results->Entry(row).Location());
    }
    TPreviewQuery query = m_run->FLastQuery;
    query.surroundingLines = EdtCountSurroundingLines->value();
    // The window's cancel request ends the analysis before the next file and the next line.
    struct TCancellable : TPreviewSink {
        TPreviewWriter &writer;
        const bool &cancel;
        TCancellable(TPreviewWriter &w, const bool &c) : writer(w), cancel(c) {}
        bool FileStarted(const QByteArray &path) override { return !cancel && writer.FileStarted(path); }
        bool EntryStarted(const TEntryLocation &entry, const QByteArray &path) override
        {
            return !cancel && writer.EntryStarted(entry, path);
        }
        bool FoundLine(const TFoundLine &line) override { return !cancel && writer.FoundLine(line); }
        void FileDone(const QByteArray &path, bool readable) override { writer.FileDone(path, readable); }
        bool ProcessMessages() override { return writer.ProcessMessages() && !cancel; }
    } cancellable(writer, m_run->FCancel);
    RunPreview(entries, query, cancellable);
    if (m_analysis == thisAnalysis)
        writer.Finish();
}
