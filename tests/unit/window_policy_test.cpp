// SPDX-License-Identifier: MIT
// A window's policy: what its type and flags make of it, decided once by the
// interface kit for every layer below to read.
#include "interface/WindowPolicy.h"

#include <Window.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using kit::Decoration;
using kit::WindowLevel;
using kit::WindowPolicy;

// Checks kit::PolicyFor, which turns a window type and its flags into one WindowPolicy. Each row
// pairs those two inputs with the full policy expected, and the single test body compares it field
// by field. Rows are filled by position, so the six booleans must keep their order here and in the
// table: swapping two of them would still compile.
struct PolicyCase {
	const char* name;
	window_type type;
	uint32 flags;
	bool modal, closable, movable, resizableH, resizableV, zoomable;
	Decoration decoration;
	WindowLevel level;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in PolicyCase's namespace.
// Without it a failure would print the row as raw bytes.
void PrintTo(const PolicyCase& c, std::ostream* out)
{
	*out << c.name;
}

class Policy : public testing::TestWithParam<PolicyCase> {};

TEST_P(Policy, FollowsTheWindowsTypeAndFlags)
{
	const PolicyCase& c = GetParam();
	const WindowPolicy p = kit::PolicyFor(c.type, c.flags);
	// EXPECT rather than ASSERT, so one run reports each field that differs.
	EXPECT_EQ(p.modal, c.modal);
	EXPECT_EQ(p.closable, c.closable);
	EXPECT_EQ(p.movable, c.movable);
	EXPECT_EQ(p.resizableH, c.resizableH);
	EXPECT_EQ(p.resizableV, c.resizableV);
	EXPECT_EQ(p.zoomable, c.zoomable);
	EXPECT_EQ(p.decoration, c.decoration);
	EXPECT_EQ(p.level, c.level);
}

const uint32 kAlertFlags = B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE;

// Zooming follows its own flag, not the size: "Fixed" can resize on neither axis and still expects
// zoomable. "Floating" shares the titled decoration and differs in its level.
INSTANTIATE_TEST_SUITE_P(Windows, Policy,
	testing::Values(PolicyCase{"Document", B_DOCUMENT_WINDOW, 0, false, true, true, true, true,
						true, Decoration::kDocument, WindowLevel::kNormal},
		PolicyCase{"Titled", B_TITLED_WINDOW, 0, false, true, true, true, true, true,
			Decoration::kTitled, WindowLevel::kNormal},
		// A modal window keeps its size whatever its flags say.
		PolicyCase{"ModalAlert", B_MODAL_WINDOW, kAlertFlags, true, false, true, false, false,
			false, Decoration::kModal, WindowLevel::kModal},
		PolicyCase{"ModalWithoutFlags", B_MODAL_WINDOW, 0, true, true, true, false, false, true,
			Decoration::kModal, WindowLevel::kModal},
		PolicyCase{"OnlyWidthFixed", B_TITLED_WINDOW, B_NOT_H_RESIZABLE, false, true, true, false,
			true, true, Decoration::kTitled, WindowLevel::kNormal},
		PolicyCase{"OnlyHeightFixed", B_TITLED_WINDOW, B_NOT_V_RESIZABLE, false, true, true, true,
			false, true, Decoration::kTitled, WindowLevel::kNormal},
		PolicyCase{"Fixed", B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_MOVABLE, false, true, false,
			false, false, true, Decoration::kTitled, WindowLevel::kNormal},
		PolicyCase{"Bordered", B_BORDERED_WINDOW, B_NOT_CLOSABLE, false, false, true, true, true,
			true, Decoration::kBordered, WindowLevel::kNormal},
		PolicyCase{"Floating", B_FLOATING_WINDOW, B_NOT_ZOOMABLE, false, true, true, true, true,
			false, Decoration::kTitled, WindowLevel::kFloating}),
	[](const testing::TestParamInfo<PolicyCase>& info) { return std::string(info.param.name); });

} // namespace
