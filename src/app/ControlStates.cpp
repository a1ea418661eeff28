/*
 * Decides which actions and controls of the window are enabled, from a TControlState alone. The
 * kRules table holds one object name and one condition per target, and a target's position in it
 * is its TControlTarget value. EnabledTargets tests each rule's condition through Holds and builds
 * a bit set, which EnabledTargetNames turns into sorted names. TControlTargets::Resolve finds each
 * named object in the window once, and it must run before Apply, which enables or disables each
 * found object from the same bit set.
 */
#include "app/ControlStates.h"

#include <QAction>
#include <QWidget>

#include <array>

namespace {
// The condition a target's enabled state follows.
enum TCondition {
    // Every condition but cnBusy needs idle, and only ActCancelSearch uses cnBusy, so while work
    // runs the cancel action is the only enabled target.
    cnIdle, cnBusy, cnIdleSelTerm, cnIdleRows, cnIdleSel, cnIdleFileSel, cnIdleRowsPreview, cnIdleModified,
    cnIdleRowsTermReplacement, cnIdleUndo
};

// The name is the object name Resolve looks for in the window. The rule's position in kRules, not
// its name, ties it to its TControlTarget.
struct TRule {
    const char *name;
    TCondition condition;
};

// One entry per target, in the order of TControlTarget.
constexpr std::array<TRule, ctCount> kRules = {{
    {"ActStartSearch", cnIdle},
    {"ActCancelSearch", cnBusy},
    {"ActShowPreview", cnIdleSelTerm},
    {"ActSelectAllFiles", cnIdleRows},
    {"ActOpenFileStd", cnIdleSel},
    {"ActOpenFileAlternative", cnIdleSel},
    {"ActOpenFolder", cnIdleSel},
    {"ActCopyPath", cnIdleSel},
    {"ActPrintSearchResult", cnIdleRows},
    {"ActSaveSearchResult", cnIdleRows},
    {"ActCopySearchResultIncludingPath", cnIdleRows},
    {"ActCopySearchResult", cnIdleRows},
    // Members of archives are no files another program could take by their paths.
    {"ActCopyFiles", cnIdleFileSel},
    {"ActDeleteFiles", cnIdleSel},
    // Content hits and a text to put in their place.
    {"ActReplace", cnIdleRowsTermReplacement},
    {"ActUndoReplace", cnIdleUndo},
    {"EdtCountSurroundingLines", cnIdleSel},
    {"LblCountSurroundingLines", cnIdleSel},
    {"ActPrintPreview", cnIdleRowsPreview},
    {"ActSavePreview", cnIdleRowsPreview},
    {"ActCopyPreview", cnIdleRowsPreview},
    {"CbxSearchPreview", cnIdleRowsPreview},
    {"ActSearchPreview", cnIdleRowsPreview},
    {"PnlMain", cnIdle},
    {"CbxPath", cnIdle},
    {"CbxFileName", cnIdle},
    {"CbxExclude", cnIdle},
    {"CbxTerm", cnIdle},
    {"EdtReplace", cnIdle},
    {"CbxEncoding", cnIdle},
    {"ActSelectFolder", cnIdle},
    {"ActSelectFolders", cnIdle},
    {"ChkIncludeSubdirs", cnIdle},
    {"ChkSearchFolders", cnIdle},
    {"ChkCaseSensitiv", cnIdle},
    {"ChkRegex", cnIdle},
    {"ChkSearchDocuments", cnIdle},
    {"ChkDateFrom", cnIdle},
    {"CbxDateFrom", cnIdle},
    {"ChkDateTo", cnIdle},
    {"CbxDateTo", cnIdle},
    {"ChkSizeFrom", cnIdle},
    {"EdtSizeFrom", cnIdle},
    {"ChkSizeTo", cnIdle},
    {"EdtSizeTo", cnIdle},
    {"ActNewProfile", cnIdle},
    {"ActOpenProfile", cnIdle},
    {"ActSaveProfile", cnIdleModified},
    {"ActSaveProfileAs", cnIdle},
    {"ActOptions", cnIdle},
    {"ActEraseHistory", cnIdle},
    {"MnuRecentProfiles", cnIdle},
    // The preview's lines belong to selected rows, so a selection covers both ways.
    {"ActOpenInEditor", cnIdleSel},
}};

// An example: idle with a selection but no fileSelection makes cnIdleSel true and cnIdleFileSel
// false, so ActDeleteFiles is enabled and ActCopyFiles is not.
bool Holds(TCondition c, const TControlState &s)
{
    switch (c) {
    case cnIdle:
        return s.idle;
    case cnBusy:
        return !s.idle;
    case cnIdleSelTerm:
        return s.idle && s.selection && s.lastTerm;
    case cnIdleRows:
        return s.idle && s.rows;
    case cnIdleSel:
        return s.idle && s.selection;
    case cnIdleFileSel:
        return s.idle && s.selection && s.fileSelection;
    case cnIdleRowsPreview:
        return s.idle && s.rows && s.preview;
    case cnIdleModified:
        return s.idle && s.modified;
    case cnIdleRowsTermReplacement:
        return s.idle && s.rows && s.lastTerm && s.replacement;
    case cnIdleUndo:
        return s.idle && s.undoReplace;
    }
    // Reached only for a value outside the enum; such a target stays disabled.
    return false;
}
} // namespace

// Bit i of the set is the rule at index i, which is the target whose TControlTarget value is i.
TEnabledSet EnabledTargets(const TControlState &state)
{
    TEnabledSet set;
    for (size_t i = 0; i < kRules.size(); ++i)
        set[i] = Holds(kRules[i].condition, state);
    return set;
}

// There is no range check: target must lie below ctCount.
const char *ControlTargetName(TControlTarget target) { return kRules[size_t(target)].name; }

QStringList EnabledTargetNames(const TControlState &state)
{
    const TEnabledSet set = EnabledTargets(state);
    QStringList names;
    for (int i = 0; i < ctCount; ++i)
        if (set[size_t(i)])
            names << QLatin1String(ControlTargetName(TControlTarget(i)));
    // Sorted by name, not by enum order, so a test's expected list can be written without
    // following the enum.
    names.sort();
    return names;
}

// Clears first, so a second call replaces the targets rather than appending to them.
void TControlTargets::Resolve(QWidget &window)
{
    m_targets.clear();
    for (int t = 0; t < ctCount; ++t) {
        const QString name = QLatin1String(ControlTargetName(TControlTarget(t)));
        // An action must be a direct child of the window. A widget is then searched for by name at
        // any depth below it.
        QObject *target = window.findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
        if (!target)
            target = window.findChild<QWidget *>(name);
        // In debug builds a name that matches no object stops here, and the message gives that
        // name.
        Q_ASSERT_X(target, "TControlTargets::Resolve", qPrintable(name));
        m_targets << target;
    }
}

// Uses m_targets in TControlTarget order as Resolve filled it. Any target that is not a QAction is
// treated as a QWidget.
void TControlTargets::Apply(const TControlState &state) const
{
    const TEnabledSet enabled = EnabledTargets(state);
    for (int t = 0; t < ctCount; ++t) {
        QObject *target = m_targets[t];
        if (auto *action = qobject_cast<QAction *>(target))
            action->setEnabled(enabled[size_t(t)]);
        else
            static_cast<QWidget *>(target)->setEnabled(enabled[size_t(t)]);
    }
}
