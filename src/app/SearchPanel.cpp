#include "app/SearchPanel.h"

#include "app/FlowLayout.h"
#include "app/MainActions.h"
#include "app/Widgets.h"
#include "settings/History.h"
#include "search/DatePresets.h"
#include "search/FolderField.h"
#include "search/RunSearch.h"
#include "search/SearchRun.h"
#include "support/Errors.h"
#include "settings/ProgramSettings.h"
#include "settings/ui/DisplayOptions.h"
#include "settings/ui/FrmSelectDirs.h"
#include "support/ui/Help.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

void AddFieldToHistory(QComboBox *field, int keep)
{
    QStringList items;
    for (int i = 0; i < field->count(); ++i)
        items << field->itemText(i);
    const QStringList before = items;
    ::AddToHistory(items, field->currentText(), keep);
    if (items == before)
        return;
    const QSignalBlocker block(field);
    const QString text = field->currentText();
    field->clear();
    field->addItems(items);
    field->setCurrentIndex(-1);
    field->setEditText(text);
}

void EraseFieldHistory(QComboBox *field, int keep)
{
    const QSignalBlocker block(field);
    const QString text = field->currentText();
    for (int i = field->count() - 1; i >= keep; --i)
        field->removeItem(i);
    field->setCurrentIndex(-1);
    field->setEditText(text);
}

QStringList HistoryItems(const QComboBox *field, int keep)
{
    QStringList items;
    for (int i = keep; i < field->count(); ++i)
        items << field->itemText(i);
    return items;
}

void SetHistoryItems(QComboBox *field, int keep, const QStringList &items)
{
    const QSignalBlocker block(field);
    const QString text = field->currentText();
    while (field->count() > keep)
        field->removeItem(field->count() - 1);
    field->addItems(items);
    field->setCurrentIndex(-1);
    field->setEditText(text);
}

TSearchPanel::TSearchPanel(const TMainActions &actions, std::function<bool()> inProgress, QWidget *parent)
    : QWidget(parent), m_actions(actions), m_inProgress(std::move(inProgress))
{
    setObjectName(QStringLiteral("PnlMain"));
    setAccessibleName(QStringLiteral("Suchkriterien"));
    BuildControls();
    LayOut();
    ConnectHandlers();
    // The placeholder that becomes the drive entry once the options are known.
    const QSignalBlocker block(CbxPath);
    CbxPath->addItem(QStringLiteral("/"));
    CbxPath->setCurrentIndex(-1);
    CbxPath->setEditText(QString());
}

void TSearchPanel::BuildControls()
{
    auto combo = [this](const char *name, const QString &accessible) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setAccessibleName(accessible);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert); // the history decides what enters the list
        c->setCompleter(nullptr);                // no completion from the list while typing
        c->setMaxVisibleItems(12);
        c->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        c->setMinimumContentsLength(10);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        return c;
    };
    auto check = [this](const char *name, const QString &caption, bool checked) {
        auto *c = new QCheckBox(caption, this);
        c->setObjectName(QLatin1String(name));
        c->setAccessibleName(PlainCaption(caption));
        c->setChecked(checked);
        return c;
    };
    CbxPath = combo("CbxPath", QStringLiteral("Verzeichnis"));
    CbxFileName = combo("CbxFileName", QStringLiteral("Name"));
    CbxExclude = combo("CbxExclude", QStringLiteral("Ausschließen"));
    CbxExclude->setToolTip(QStringLiteral("Dateien und Ordner dieser Namen weder aufführen noch lesen noch betreten "
                                          "(Masken mit \";\" getrennt)"));
    CbxTerm = combo("CbxTerm", QStringLiteral("Inhalt"));
    // Empty until the user fills it: a search never replaces anything by itself.
    EdtReplace = new QLineEdit(this);
    EdtReplace->setObjectName(QStringLiteral("EdtReplace"));
    EdtReplace->setAccessibleName(QStringLiteral("Ersetzen durch"));
    EdtReplace->setPlaceholderText(QStringLiteral("Ersetzen durch"));
    EdtReplace->setToolTip(QStringLiteral("Text, der die Fundstellen ersetzt (mit „Ersetzen…“, nach einer Vorschau)"));
    EdtReplace->setClearButtonEnabled(true);
    CbxEncoding = new QComboBox(this);
    CbxEncoding->setObjectName(QStringLiteral("CbxEncoding"));
    CbxEncoding->setAccessibleName(QStringLiteral("Codierung"));
    CbxEncoding->addItems({QStringLiteral("ANSI"), QStringLiteral("OEM"), QStringLiteral("Mac"),
                           QStringLiteral("Unicode (UTF-16 LE)"), QStringLiteral("Unicode (UTF-16 BE)"),
                           QStringLiteral("Automatisch")});
    auto button = [this](const char *name, QAction *action) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setDefaultAction(action);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setAccessibleName(PlainCaption(action->text()));
        return b;
    };
    BtnSelectFolder = button("BtnSelectFolder", m_actions.ActSelectFolder);
    BtnSelectFolders = button("BtnSelectFolders", m_actions.ActSelectFolders);

    ChkIncludeSubdirs = check("ChkIncludeSubdirs", QStringLiteral("&Unterverzeichnisse einschließen"), true);
    ChkSearchFolders = check("ChkSearchFolders", QStringLiteral("Auch Datei&ordner suchen"), true);
    ChkCaseSensitiv = check("ChkCaseSensitiv", QStringLiteral("&Groß-/Kleinschreibung beachten"), false);
    ChkRegex = check("ChkRegex", QStringLiteral("&Regulärer Ausdruck"), false);
    ChkSearchDocuments =
        check("ChkSearchDocuments", QStringLiteral("Auch in Do&kumenten und Archiven suchen"), false);
    ChkSkipBinary = check("ChkSkipBinary", QStringLiteral("Binärdateien übers&pringen"), false);
    ChkDateFrom = check("ChkDateFrom", QStringLiteral("&Datum von"), false);
    ChkDateTo = check("ChkDateTo", QStringLiteral("Da&tum bis"), false);
    ChkSizeFrom = check("ChkSizeFrom", QStringLiteral("Größ&e von"), false);
    ChkSizeTo = check("ChkSizeTo", QStringLiteral("Größe &bis"), false);
    auto date = [this](const char *name, const QString &accessible) {
        auto *e = new TDateEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setAccessibleName(accessible);
        e->setMaximumWidth(qMax(150, e->minimumWidth()));
        return e;
    };
    CbxDatePreset = new QComboBox(this);
    CbxDatePreset->setObjectName(QStringLiteral("CbxDatePreset"));
    CbxDatePreset->setAccessibleName(QStringLiteral("Zeitraum"));
    CbxDatePreset->addItem(QStringLiteral("Frei"));
    for (int p = dpToday; p < dpCount; ++p)
        CbxDatePreset->addItem(DatePresetText(TDatePreset(p)));
    // Narrow enough not to widen the panel: the longest preset shows where there is room.
    CbxDatePreset->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CbxDatePreset->setMinimumContentsLength(6);
    CbxDatePreset->setToolTip(QStringLiteral("Füllt „Datum von“ und „Datum bis“; ein gewählter Zeitraum gilt beim "
                                             "Suchen für den Tag der Suche, auch in einem Suchprofil"));
    CbxDateFrom = date("CbxDateFrom", QStringLiteral("Datum von"));
    CbxDateTo = date("CbxDateTo", QStringLiteral("Datum bis"));
    auto size = [this](const char *name, const QString &accessible) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setAccessibleName(accessible);
        e->setValidator(new TDigitsValidator(e));
        e->setMaximumWidth(150);
        e->installEventFilter(this);
        return e;
    };
    EdtSizeFrom = size("EdtSizeFrom", QStringLiteral("Größe von in Bytes"));
    EdtSizeTo = size("EdtSizeTo", QStringLiteral("Größe bis in Bytes"));
    for (QComboBox *c : {CbxPath, CbxFileName, CbxExclude, CbxTerm, CbxEncoding})
        c->installEventFilter(this);
    // The replacement belongs to the form too: Enter there searches, as in the fields beside it.
    EdtReplace->installEventFilter(this);
    // Enter on a switch starts the search as it does in the fields.
    for (QCheckBox *c : {ChkIncludeSubdirs, ChkSearchFolders, ChkCaseSensitiv, ChkRegex, ChkSearchDocuments,
                         ChkDateFrom, ChkDateTo, ChkSizeFrom, ChkSizeTo})
        c->installEventFilter(this);
}

void TSearchPanel::LayOut()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->setSpacing(6);
    SetTouchSpacing(outer, 8);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // Touch mode: the fields' own padding makes them tall enough to hit; a little more room
    // between the rows keeps the list below in view on a laptop's screen.
    SetTouchSpacing(grid, kTouchSpacing, 8);
    outer->addLayout(grid);
    auto label = [this](const QString &caption, QWidget *buddy) {
        auto *l = new QLabel(caption, this);
        l->setBuddy(buddy);
        return l;
    };

    // Above: labels and the text fields, as wide as the window. Below: the limits and the
    // switches, side by side as far as the width goes, wrapping into further rows in a
    // narrow window (never a window-wide scroll bar).
    grid->addWidget(label(QStringLiteral("&Verzeichnis"), CbxPath), 0, 0);
    grid->addWidget(CbxPath, 0, 1, 1, 3);
    auto *folderButtons = new QHBoxLayout;
    folderButtons->setSpacing(2);
    folderButtons->addWidget(BtnSelectFolder);
    folderButtons->addWidget(BtnSelectFolders);
    grid->addLayout(folderButtons, 0, 4);

    // The names to take and the names to leave out side by side, as the text and its encoding.
    grid->addWidget(label(QStringLiteral("&Name"), CbxFileName), 1, 0);
    grid->addWidget(CbxFileName, 1, 1);
    grid->addWidget(label(QStringLiteral("Aus&schließen"), CbxExclude), 1, 2);
    grid->addWidget(CbxExclude, 1, 3, 1, 2);

    grid->addWidget(label(QStringLiteral("&Inhalt"), CbxTerm), 2, 0);
    auto *term = new QHBoxLayout;
    term->setSpacing(6);
    term->addWidget(CbxTerm, 2);
    term->addWidget(EdtReplace, 1);
    grid->addLayout(term, 2, 1);
    grid->addWidget(label(QStringLiteral("&Codierung"), CbxEncoding), 2, 2);
    grid->addWidget(CbxEncoding, 2, 3, 1, 2);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 1);

    auto *flow = new TFlowLayout(nullptr, 12, 4);
    SetTouchSpacing(flow, kTouchSpacing);
    outer->addLayout(flow);
    auto limit = [&](QCheckBox *box, QWidget *field, bool bytes) {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(box);
        row->addWidget(field);
        if (bytes)
            row->addWidget(new QLabel(QStringLiteral("Bytes"), this));
        flow->AddLayout(row);
    };
    limit(ChkDateFrom, CbxDateFrom, false);
    limit(ChkDateTo, CbxDateTo, false);
    auto *preset = new QHBoxLayout;
    preset->setSpacing(4);
    preset->addWidget(label(QStringLiteral("Zeitrau&m"), CbxDatePreset));
    preset->addWidget(CbxDatePreset);
    flow->AddLayout(preset);
    limit(ChkSizeFrom, EdtSizeFrom, true);
    limit(ChkSizeTo, EdtSizeTo, true);
    // Behind the limits, which take the same room in every row: so the switches fill the
    // rows' ends, and a window of middle width needs no more rows than before.
    for (QCheckBox *c : {ChkIncludeSubdirs, ChkSearchFolders, ChkCaseSensitiv, ChkRegex, ChkSearchDocuments, ChkSkipBinary})
        flow->AddWidget(c);

    // Tab goes through the panel as it reads: row by row, left to right.
    const QList<QWidget *> order = {CbxPath,     BtnSelectFolder, BtnSelectFolders, CbxFileName,  CbxExclude,
                                    CbxTerm,     EdtReplace,      CbxEncoding,      ChkDateFrom,  CbxDateFrom,
                                    ChkDateTo,   CbxDateTo,       CbxDatePreset,    ChkSizeFrom,  EdtSizeFrom,
                                    ChkSizeTo,   EdtSizeTo,       ChkIncludeSubdirs, ChkSearchFolders, ChkCaseSensitiv,
                                    ChkRegex,    ChkSearchDocuments, ChkSkipBinary};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    m_tabStops = order;
    m_fields = grid;
    m_flow = flow;
}

void TSearchPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FitHeightToRows();
}

// A change of spacing (touch mode) or of a control's wish asks for a new layout without a
// resize: the rows may need another height at the same width.
bool TSearchPanel::event(QEvent *event)
{
    const bool done = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest)
        FitHeightToRows();
    return done;
}

void TSearchPanel::FitHeightToRows()
{
    const QMargins m = layout()->contentsMargins();
    const int needed = m.top() + m.bottom() + m_fields->sizeHint().height() + layout()->spacing() +
                       m_flow->heightForWidth(width() - m.left() - m.right());
    if (needed != minimumHeight())
        setMinimumHeight(needed);
}

void TSearchPanel::ConnectHandlers()
{
    auto changed = [this](QObject *sender) {
        return [this, sender] {
            // A date typed into its field ticks its box; emptying the field leaves the tick.
            if (sender == CbxDateFrom && !CbxDateFrom->text().isEmpty())
                ChkDateFrom->setChecked(true);
            if (sender == CbxDateTo && !CbxDateTo->text().isEmpty())
                ChkDateTo->setChecked(true);
            // A date limit changed by hand is no longer the preset's.
            const bool dateLimit =
                sender == CbxDateFrom || sender == CbxDateTo || sender == ChkDateFrom || sender == ChkDateTo;
            if (dateLimit && !m_fillingPreset && CbxDatePreset->currentIndex() != dpNone) {
                const QScopedValueRollback<bool> filling(m_fillingPreset, true);
                CbxDatePreset->setCurrentIndex(dpNone);
            }
            emit CriteriaChanged(sender);
        };
    };
    for (QComboBox *c : {CbxPath, CbxFileName, CbxExclude, CbxTerm})
        connect(c, &QComboBox::editTextChanged, this, changed(c));
    connect(CbxEncoding, &QComboBox::currentIndexChanged, this, changed(CbxEncoding));
    connect(CbxDatePreset, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_fillingPreset)
            return;
        if (index != dpNone)
            FillDatePreset(index);
        emit CriteriaChanged(CbxDatePreset);
    });
    for (QCheckBox *c : {ChkIncludeSubdirs, ChkSearchFolders, ChkCaseSensitiv, ChkRegex, ChkSearchDocuments,
                         ChkSkipBinary, ChkDateFrom, ChkDateTo, ChkSizeFrom, ChkSizeTo})
        connect(c, &QCheckBox::toggled, this, changed(c));
    for (QLineEdit *e : {static_cast<QLineEdit *>(CbxDateFrom), static_cast<QLineEdit *>(CbxDateTo), EdtSizeFrom,
                         EdtSizeTo})
        connect(e, &QLineEdit::textChanged, this, changed(e));
    connect(EdtReplace, &QLineEdit::textChanged, this, changed(EdtReplace));
    connect(EdtReplace, &QLineEdit::textChanged, this, &TSearchPanel::ReplacementChanged);
}

void TSearchPanel::FillDatePreset(int preset)
{
    const QScopedValueRollback<bool> filling(m_fillingPreset, true);
    const auto [from, to] = DatePresetRange(preset, clock(), QTimeZone::systemTimeZone());
    CbxDateFrom->setDate(from);
    CbxDateTo->setDate(to);
    ChkDateFrom->setChecked(true);
    ChkDateTo->setChecked(true);
}

TSearchCriteria TSearchPanel::CriteriaFromControls() const
{
    TSearchCriteria c;
    c.path = CbxPath->currentText();
    c.fileNames = CbxFileName->currentText();
    c.excludeNames = CbxExclude->currentText();
    c.term = CbxTerm->currentText();
    c.regex = ChkRegex->isChecked();
    c.encodingIndex = CbxEncoding->currentIndex();
    c.includeSubdirs = ChkIncludeSubdirs->isChecked();
    c.searchFolders = ChkSearchFolders->isChecked();
    c.caseSensitive = ChkCaseSensitiv->isChecked();
    c.searchDocuments = ChkSearchDocuments->isChecked();
    c.skipBinary = ChkSkipBinary->isChecked();
    c.dateFromOn = ChkDateFrom->isChecked();
    c.dateFrom = CbxDateFrom->date();
    c.dateToOn = ChkDateTo->isChecked();
    c.dateTo = CbxDateTo->date();
    c.sizeFromOn = ChkSizeFrom->isChecked();
    c.sizeFromText = EdtSizeFrom->text();
    c.sizeToOn = ChkSizeTo->isChecked();
    c.sizeToText = EdtSizeTo->text();
    c.replacement = EdtReplace->text();
    // A preset counts from the moment of the search, whatever day the fields were filled on.
    c.datePreset = CbxDatePreset->currentIndex();
    ApplyDatePreset(c, clock());
    return c;
}

void TSearchPanel::CriteriaToControls(const TSearchCriteria &c)
{
    CbxPath->setEditText(c.path);
    CbxFileName->setEditText(c.fileNames);
    CbxExclude->setEditText(c.excludeNames);
    CbxTerm->setEditText(c.term);
    EdtReplace->setText(c.replacement);
    ChkRegex->setChecked(c.regex);
    CbxEncoding->setCurrentIndex(qBound(0, c.encodingIndex, CbxEncoding->count() - 1));
    ChkIncludeSubdirs->setChecked(c.includeSubdirs);
    ChkSearchFolders->setChecked(c.searchFolders);
    ChkCaseSensitiv->setChecked(c.caseSensitive);
    ChkSearchDocuments->setChecked(c.searchDocuments);
    ChkSkipBinary->setChecked(c.skipBinary);
    // The fields first: filling a field ticks its box, the stored tick comes after.
    CbxDateFrom->setDate(c.dateFrom);
    CbxDateTo->setDate(c.dateTo);
    EdtSizeFrom->setText(c.sizeFromText);
    EdtSizeTo->setText(c.sizeToText);
    ChkDateFrom->setChecked(c.dateFromOn);
    ChkDateTo->setChecked(c.dateToOn);
    ChkSizeFrom->setChecked(c.sizeFromOn);
    ChkSizeTo->setChecked(c.sizeToOn);
    // The preset last, filling the fields for today: a profile saved with "Letzte 7 Tage"
    // shows the seven days before the day it is opened.
    {
        const QScopedValueRollback<bool> filling(m_fillingPreset, true);
        CbxDatePreset->setCurrentIndex(c.datePreset > dpNone && c.datePreset < dpCount ? c.datePreset : dpNone);
    }
    if (CbxDatePreset->currentIndex() != dpNone)
        FillDatePreset(CbxDatePreset->currentIndex());
}

QList<TDateEdit *> TSearchPanel::InvalidDateFields() const
{
    QList<TDateEdit *> fields;
    if (ChkDateFrom->isChecked() && (!CbxDateFrom->HasValidText() || CbxDateFrom->text().isEmpty()))
        fields << CbxDateFrom;
    if (ChkDateTo->isChecked() && (!CbxDateTo->HasValidText() || CbxDateTo->text().isEmpty()))
        fields << CbxDateTo;
    return fields;
}

bool TSearchPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == EdtSizeFrom || watched == EdtSizeTo)
            return EdtSizeFromKeyPress(static_cast<QLineEdit *>(watched), key);
        if (watched == CbxPath || watched == CbxFileName || watched == CbxExclude || watched == CbxTerm ||
            watched == CbxEncoding || watched == EdtReplace || qobject_cast<QCheckBox *>(watched))
            return CbxPathKeyDown(key);
    } else if (event->type() == QEvent::FocusOut) {
        // Opening the field's own drop-down list or switching to another program does not
        // leave the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
            (watched == CbxPath || watched == CbxFileName || watched == CbxExclude || watched == CbxTerm))
            CbxPathExit(static_cast<QComboBox *>(watched));
    }
    return QWidget::eventFilter(watched, event);
}

bool TSearchPanel::EdtSizeFromKeyPress(QLineEdit *sender, QKeyEvent *event)
{
    const int key = event->key();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const QString text = event->text();
    const QChar c = text.isEmpty() ? QChar() : text.at(0);
    const bool clipboardKey = (ctrl && (key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_X)) ||
                              c == QChar(3) || c == QChar(22) || c == QChar(24);
    // Only keys that type a character count; moving, deleting and Tab are the field's own
    // (some window systems give Delete the character 127, yet it types nothing).
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Delete || (text.isEmpty() && !clipboardKey))
        return false;
    const bool accepted = (c >= QLatin1Char('0') && c <= QLatin1Char('9') && !ctrl) || key == Qt::Key_Backspace ||
                          c == QChar(8) || clipboardKey;
    if (!sender->text().isEmpty())
        (sender == EdtSizeFrom ? ChkSizeFrom : ChkSizeTo)->setChecked(true);
    // Even a swallowed key counts as a change of the criteria.
    emit CriteriaChanged(sender);
    return !accepted;
}

bool TSearchPanel::CbxPathKeyDown(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    for (QComboBox *c : {CbxPath, CbxFileName, CbxExclude, CbxTerm, CbxEncoding})
        if (c->view()->isVisible())
            return false; // the key belongs to the open list
    if (!m_actions.ActStartSearch->isEnabled())
        return false;
    m_actions.ActStartSearch->trigger();
    return true;
}

void TSearchPanel::CbxPathExit(QComboBox *sender)
{
    // A run disables the fields and so takes the focus; that is no leaving by the user.
    if (m_inProgress())
        return;
    // A mistyped folder would come back from the list as often as the right one.
    if (sender == CbxPath && !StartFolderProblem(ExpandFolderField(CbxPath->currentText())).isNull())
        return;
    // Nor would a pattern that does not compile.
    if (sender == CbxTerm && ChkRegex->isChecked()) {
        try {
            CompiledPattern(CriteriaFromControls());
        } catch (const EZolvError &) {
            return;
        }
    }
    AddFieldToHistory(sender, sender == CbxPath ? 1 : 0);
}

void TSearchPanel::EraseHistory()
{
    EraseFieldHistory(CbxPath, 1); // the drive entry stays
    EraseFieldHistory(CbxFileName, 0);
    EraseFieldHistory(CbxExclude, 0);
    EraseFieldHistory(CbxTerm, 0);
}

void TSearchPanel::UpdateDriveEntry(const QString &drives)
{
    // Rebuilding the list leaves the text in the field as it is.
    const QSignalBlocker block(CbxPath);
    const QString text = CbxPath->currentText();
    if (CbxPath->count() > 0)
        CbxPath->removeItem(0);
    CbxPath->insertItem(0, drives);
    CbxPath->setCurrentIndex(-1);
    CbxPath->setEditText(text);
}

void TSearchPanel::LoadSettings(const TProgramSettings &s)
{
    // The folder list keeps its first entry, the place of the drive entry.
    SetHistoryItems(CbxPath, 1, s.pathHistory);
    SetHistoryItems(CbxFileName, 0, s.fileNameHistory);
    SetHistoryItems(CbxExclude, 0, s.excludeHistory);
    SetHistoryItems(CbxTerm, 0, s.termHistory);
}

void TSearchPanel::SaveSettings(TProgramSettings &s) const
{
    s.pathHistory = HistoryItems(CbxPath, 1);
    s.fileNameHistory = HistoryItems(CbxFileName, 0);
    s.excludeHistory = HistoryItems(CbxExclude, 0);
    s.termHistory = HistoryItems(CbxTerm, 0);
}

QString TSearchPanel::FolderText() const { return CbxPath->currentText(); }

void TSearchPanel::SetFolderText(const QString &text) { CbxPath->setEditText(text); }

void TSearchPanel::ActSelectFolderExecute()
{
    // The field's text is where the chooser opens; an empty field leaves it at the folder
    // chosen last.
    if (const std::optional<QString> chosen = m_folderBrowser.Execute(window(), FolderText()))
        SetFolderText(*chosen);
}

void TSearchPanel::ActSelectFoldersExecute(const std::function<void(const QUrl &)> &openUrl)
{
    TFrmSelectDirs dialog(window());
    // F1 in the dialog opens the main window's page, which describes the folder field.
    InstallHelpKey(&dialog, openUrl);
    dialog.FDirList = FolderText();
    if (dialog.exec() == QDialog::Accepted)
        SetFolderText(dialog.FDirList);
}

void TSearchPanel::FocusFileName() { CbxFileName->setFocus(); }

void TSearchPanel::FocusFirstField() { CbxPath->setFocus(Qt::OtherFocusReason); }

void TSearchPanel::FocusTerm() { CbxTerm->setFocus(Qt::OtherFocusReason); }

QString TSearchPanel::ReplacementText() const { return EdtReplace->text(); }
