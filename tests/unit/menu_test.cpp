// SPDX-License-Identifier: MIT
// BMenu and its items as a program builds and asks them, without a screen:
// the list, finding, marking in radio mode, and a menu field's item showing
// the marked label.
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The caller owns the new item until a menu accepts it. The tests delete by hand an item that was
// refused or taken out again, and leave the others to their menu.
BMenuItem* Item(const char* label, uint32 what = 'item')
{
	return new BMenuItem(label, new BMessage(what));
}

} // namespace

TEST(Menu, ItemsGoInAtTheirIndexAndComeOutByItemOrIndex)
{
	BMenu menu("menu");
	BMenuItem* b = Item("b");
	EXPECT_TRUE(menu.AddItem(b));
	// Index 0 pushes b along to 1, and the separator then lands at 2, which is the order the
	// checks below rely on.
	EXPECT_TRUE(menu.AddItem(Item("a"), 0));
	EXPECT_TRUE(menu.AddSeparatorItem());
	BMenuItem* far = Item("far");
	// With three items in the list 9 lies beyond the end, so the item is turned away rather than
	// appended. It has no menu, and the test has to delete it.
	EXPECT_FALSE(menu.AddItem(far, 9)) << "an index past the end";
	EXPECT_EQ(far->Menu(), nullptr);
	delete far;
	EXPECT_FALSE(menu.AddItem(b)) << "an item already in a menu";
	ASSERT_EQ(menu.CountItems(), 3);
	EXPECT_STREQ(menu.ItemAt(0)->Label(), "a");
	EXPECT_EQ(menu.ItemAt(1), b);
	EXPECT_EQ(menu.IndexOf(b), 1);
	EXPECT_EQ(b->Menu(), &menu);
	EXPECT_FALSE(menu.ItemAt(2)->IsEnabled()) << "a separator is never chosen";
	EXPECT_EQ(menu.ItemAt(3), nullptr);
	EXPECT_EQ(menu.ItemAt(-1), nullptr);

	EXPECT_TRUE(menu.RemoveItem(b));
	EXPECT_EQ(b->Menu(), nullptr);
	EXPECT_EQ(menu.IndexOf(b), -1);
	delete b;
	// The cast names the index overload outright, since a literal 0 could also be taken for a null
	// item pointer.
	BMenuItem* a = menu.RemoveItem(int32(0));
	ASSERT_NE(a, nullptr);
	EXPECT_STREQ(a->Label(), "a");
	delete a;
	EXPECT_EQ(menu.RemoveItem(int32(5)), nullptr);
	EXPECT_EQ(menu.CountItems(), 1);
}

TEST(Menu, FindItemLooksInSubmenusByLabelAndByCommand)
{
	BMenu menu("File");
	menu.AddItem(Item("Open", 'open'));
	BMenu* recent = new BMenu("Recent");
	BMenuItem* first = Item("First", 'frst');
	recent->AddItem(first);
	// Adding a menu instead of an item makes an item for it, labelled with the menu's name.
	// Superitem() returns that item below.
	menu.AddItem(recent);
	EXPECT_EQ(menu.FindItem("First"), first);
	EXPECT_EQ(menu.FindItem('frst'), first);
	EXPECT_EQ(menu.FindItem("Nothing"), nullptr);
	EXPECT_EQ(menu.FindItem(uint32('none')), nullptr);
	EXPECT_EQ(menu.SubmenuAt(1), recent);
	EXPECT_EQ(menu.IndexOf(recent), 1);
	EXPECT_EQ(recent->Supermenu(), &menu);
	EXPECT_STREQ(recent->Superitem()->Label(), "Recent");
	EXPECT_EQ(recent->Superitem()->Submenu(), recent);
}

TEST(Menu, RadioModeKeepsOneMarkedItem)
{
	BPopUpMenu menu("partitions");
	EXPECT_TRUE(menu.IsRadioMode());
	EXPECT_TRUE(menu.IsLabelFromMarked());
	for (const char* label : {"hda1", "hda2", "hda3"})
		menu.AddItem(Item(label));
	EXPECT_EQ(menu.FindMarked(), nullptr);
	EXPECT_EQ(menu.FindMarkedIndex(), -1);
	menu.ItemAt(0)->SetMarked(true);
	// No call clears the first mark: setting the third one does it, because the menu is in radio
	// mode.
	menu.ItemAt(2)->SetMarked(true);
	EXPECT_FALSE(menu.ItemAt(0)->IsMarked());
	EXPECT_EQ(menu.FindMarked(), menu.ItemAt(2));
	EXPECT_EQ(menu.FindMarkedIndex(), 2);

	BMenu plain("checks");
	plain.AddItem(Item("one"));
	plain.AddItem(Item("two"));
	plain.ItemAt(0)->SetMarked(true);
	plain.ItemAt(1)->SetMarked(true);
	EXPECT_TRUE(plain.ItemAt(0)->IsMarked()) << "marks are independent outside radio mode";
	// Two items are marked when radio mode starts. The first in the list keeps its mark and the
	// later one loses it.
	plain.SetRadioMode(true);
	EXPECT_EQ(plain.FindMarkedIndex(), 0);
	EXPECT_FALSE(plain.ItemAt(1)->IsMarked());
}

TEST(Menu, ADisabledMenuDisablesItsItems)
{
	BMenu menu("menu");
	BMenuItem* item = Item("one");
	menu.AddItem(item);
	EXPECT_TRUE(item->IsEnabled());
	menu.SetEnabled(false);
	EXPECT_FALSE(item->IsEnabled());
	menu.SetEnabled(true);
	// The menu is enabled again here, so what disables the item now is its own flag. An item is
	// enabled only when both it and its menu are.
	item->SetEnabled(false);
	EXPECT_FALSE(item->IsEnabled());
}

TEST(MenuField, ItsItemIsLabelledWithTheMarkedItem)
{
	BPopUpMenu* menu = new BPopUpMenu("choose");
	menu->AddItem(Item("hda1"));
	menu->AddItem(Item("hda2"));
	BMenuField field(BRect(0, 0, 200, 20), "field", "Boot:", menu);
	EXPECT_EQ(field.Menu(), menu);
	ASSERT_NE(field.MenuItem(), nullptr);
	// Until an item is marked the label falls back to the pop-up's own name.
	EXPECT_STREQ(field.MenuItem()->Label(), "choose");
	menu->ItemAt(1)->SetMarked(true);
	EXPECT_STREQ(field.MenuItem()->Label(), "hda2");
	EXPECT_GT(field.Divider(), 0);
	field.SetDivider(50);
	EXPECT_EQ(field.Divider(), 50);
	EXPECT_STREQ(field.Label(), "Boot:");
	field.SetEnabled(false);
	EXPECT_FALSE(menu->IsEnabled());
}

TEST(Menu, AMatrixTakesItemsAtTheirFramesAndAColumnByIndexOnly)
{
	BMenu matrix("colours", 200, 50);
	EXPECT_EQ(matrix.Layout(), B_ITEMS_IN_MATRIX);
	BMenuItem* red = Item("red");
	EXPECT_FALSE(matrix.AddItem(red)) << "a matrix's item needs a frame";
	EXPECT_TRUE(matrix.AddItem(red, BRect(10, 5, 59, 24)));
	// This frame goes past the given 200 by 50: its right edge 249 and bottom 69 lead to the
	// preferred size of 250 by 70 checked below.
	EXPECT_TRUE(matrix.AddItem(Item("blue"), BRect(60, 30, 249, 69)));
	EXPECT_EQ(red->Frame(), BRect(10, 5, 59, 24));
	float width = 0, height = 0;
	matrix.GetPreferredSize(&width, &height);
	// Its given size, or as far as its items reach, with its border.
	EXPECT_EQ(width, 250);
	EXPECT_EQ(height, 70);

	BMenu column("column");
	BMenuItem* placed = Item("placed");
	EXPECT_FALSE(column.AddItem(placed, BRect(0, 0, 9, 9)));
	EXPECT_EQ(placed->Menu(), nullptr);
	delete placed;
	EXPECT_EQ(BMenu("row", B_ITEMS_IN_ROW).Layout(), B_ITEMS_IN_ROW);
}
