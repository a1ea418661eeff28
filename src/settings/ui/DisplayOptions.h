#pragma once
// The display options of the options dialog applied to a window: touch mode (more room
// between and inside the controls) and the icon-only ribbon. Both can be switched on and
// off again at any time; switching off restores exactly what the window had before.
#include <QtCore/qnamespace.h>

class QLayout;
class QToolButton;
class QWidget;

// Touch mode on: every layout below Root gets at least kTouchSpacing between its items,
// and buttons, fields and lists get larger hit areas through a padding style sheet.
void ApplyTouchMode(QWidget *root, bool touch);
constexpr int kTouchSpacing = 12;
// A layout whose items are already spaced for fingers in another way (the ribbon's buttons
// grow their own hit areas) takes this spacing in touch mode instead of kTouchSpacing; a
// grid may space its rows (Vertical) otherwise than its columns.
void SetTouchSpacing(QLayout *layout, int horizontal, int vertical = -1);

// Icon-only ribbon: every tool button below Ribbon shows its icon alone (the caption stays
// as tooltip and accessible name); off, each gets back its own style.
void ApplyRibbonMode(QWidget *ribbon, bool iconsOnly);

// The style a tool button has outside the icon-only ribbon, for code that tells large
// ribbon buttons from small ones while the ribbon shows icons only.
Qt::ToolButtonStyle DesignedButtonStyle(const QToolButton *button);
// The icon sizes of the buttons and tool rows under Root: the large size for the buttons
// designed with their text under the icon, the small one for the rest.
void ApplyIconSizes(QWidget *root, int smallIcon, int largeIcon);
