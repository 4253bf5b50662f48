// SPDX-License-Identifier: MIT
// Every colour of the look, in one place. The ui colours are what ui_color()
// answers; the rest are the fixed colours of controls, icons and decorations.
// Shades that follow a base colour are derived with tint_color() where used.
#ifndef KIT_LOOK_PALETTE_H
#define KIT_LOOK_PALETTE_H

#include <GraphicsDefs.h>

namespace kit {
namespace look {
namespace palette {

// ui colours
constexpr rgb_color kPanelBackground = {216, 216, 216, 255};
constexpr rgb_color kPanelText = {0, 0, 0, 255};
constexpr rgb_color kMenuBackground = {216, 216, 216, 255};
constexpr rgb_color kMenuSelectionBackground = {152, 152, 152, 255};
constexpr rgb_color kMenuItemText = {0, 0, 0, 255};
constexpr rgb_color kMenuSelectedItemText = {0, 0, 0, 255};
constexpr rgb_color kKeyboardNavigation = {0, 0, 229, 255};
constexpr rgb_color kWindowTab = {255, 203, 0, 255};
constexpr rgb_color kWindowInactiveTab = {232, 232, 232, 255};
constexpr rgb_color kWindowText = {0, 0, 0, 255};
constexpr rgb_color kDesktop = {51, 102, 152, 255};
constexpr rgb_color kControlBackground = {245, 245, 245, 255};
constexpr rgb_color kControlText = {0, 0, 0, 255};
constexpr rgb_color kControlBorder = {96, 96, 96, 255};

constexpr rgb_color kWhite = {255, 255, 255, 255};
constexpr rgb_color kBlack = {0, 0, 0, 255};

// Buttons: a face lighter than the panel inside a dark frame.
constexpr rgb_color kButtonFace = {232, 232, 232, 255};
constexpr rgb_color kButtonPressedFace = {152, 152, 152, 255};
constexpr rgb_color kButtonFrame = kControlBorder;
constexpr rgb_color kButtonDefaultFrame = {80, 80, 80, 255};
constexpr rgb_color kButtonDisabledLabel = {136, 136, 136, 255};

// Check boxes and radio buttons: a sunken white well with a dark mark.
constexpr rgb_color kToggleWell = {255, 255, 255, 255};
constexpr rgb_color kTogglePressedWell = {200, 200, 200, 255};
constexpr rgb_color kToggleMark = {24, 24, 24, 255};
constexpr rgb_color kToggleDisabledMark = {144, 144, 144, 255};

// Text fields: white, sunk into the panel; the navigation colour frames
// the one that has the focus.
constexpr rgb_color kTextFieldBackground = {255, 255, 255, 255};
constexpr rgb_color kTextFieldDisabledBackground = {232, 232, 232, 255};
constexpr rgb_color kTextFieldShadow = {184, 184, 184, 255};
constexpr rgb_color kTextFieldLight = {255, 255, 255, 255};
constexpr rgb_color kTextFieldFrame = kControlBorder;
constexpr rgb_color kTextFieldDisabledFrame = {168, 168, 168, 255};
constexpr rgb_color kTextDisabled = {136, 136, 136, 255};

// Scroll bars: a grey track under raised arrow buttons and knob.
constexpr rgb_color kScrollBarTrack = {176, 176, 176, 255};
constexpr rgb_color kScrollBarTrackShadow = {144, 144, 144, 255};
constexpr rgb_color kScrollBarDisabledTrack = {216, 216, 216, 255};
constexpr rgb_color kScrollBarFace = {216, 216, 216, 255};
constexpr rgb_color kScrollBarPressedFace = {176, 176, 176, 255};
constexpr rgb_color kScrollBarShadow = {152, 152, 152, 255};
constexpr rgb_color kScrollBarFrame = {96, 96, 96, 255};
constexpr rgb_color kScrollBarArrow = {0, 0, 0, 255};
constexpr rgb_color kScrollBarDisabledArrow = {152, 152, 152, 255};

// Lists: white, the selected items a darker grey.
constexpr rgb_color kListBackground = {255, 255, 255, 255};
constexpr rgb_color kListSelection = {184, 184, 184, 255};
constexpr rgb_color kListText = {0, 0, 0, 255};
constexpr rgb_color kListDisabledText = {136, 136, 136, 255};
constexpr rgb_color kOutlineLatch = {80, 80, 80, 255};

// Alert icons.
constexpr rgb_color kIconOutline = {0, 0, 0, 255};
constexpr rgb_color kIconShadow = {128, 128, 128, 255};
constexpr rgb_color kInfoBubble = {255, 255, 255, 255};
constexpr rgb_color kInfoLetter = {0, 51, 204, 255};
constexpr rgb_color kIdeaBulb = {255, 236, 96, 255};
constexpr rgb_color kIdeaGlow = {255, 250, 200, 255};
constexpr rgb_color kIdeaBase = {160, 160, 160, 255};
constexpr rgb_color kWarningSign = {255, 216, 0, 255};
constexpr rgb_color kStopSign = {216, 24, 24, 255};

// Window decorations on the virtual screen.
constexpr rgb_color kFrameDark = {96, 96, 96, 255};
constexpr rgb_color kFrameLight = {255, 255, 255, 255};
constexpr rgb_color kFrameFill = kPanelBackground;
constexpr rgb_color kTabOutline = {96, 96, 96, 255};
constexpr rgb_color kWindowInactiveText = {105, 105, 105, 255};

} // namespace palette
} // namespace look
} // namespace kit

#endif
