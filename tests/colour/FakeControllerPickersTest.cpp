#include "FakeController.h"

#include <gtest/gtest.h>

#include <QObject>

// What a colour tool test reads back from the fake: who opened which picker on which source, and
// the remembered colours as the gamut control sees them.
TEST(FakeControllerPickersTest, PickersKeepTheirStateOpenerAndSource)
{
    CFakeController fake;
    IColourPicker& picker = fake;
    ILuminosityPicker& luminosity = fake;
    QObject opener;

    picker.ShowColourPicker(&opener, nullptr);
    EXPECT_TRUE(picker.IsColourPickerShown());
    EXPECT_EQ(fake.m_pLastOpener, &opener);
    luminosity.ShowLuminosityPicker(nullptr, nullptr);
    picker.HideColourPicker();
    EXPECT_FALSE(picker.IsColourPickerShown());
    EXPECT_TRUE(luminosity.IsLuminosityPickerShown());
    EXPECT_EQ(fake.m_vecCalls,
              (std::vector<std::string>{"ShowColourPicker(obj,null)",
                                        "ShowLuminosityPicker(null,null)", "HideColourPicker()"}));
}

TEST(FakeControllerPickersTest, TwentyCachedColourSlots)
{
    CFakeController fake;
    IColourCache& cache = fake;
    cache.SetCachedColour(19, Imath::V3f(0.5f, 0.25f, 1.0f));
    cache.SetCachedColour(20, Imath::V3f(9.0f));
    ASSERT_NE(cache.GetCachedColour(19), nullptr);
    EXPECT_EQ(*cache.GetCachedColour(19), Imath::V3f(0.5f, 0.25f, 1.0f));
    for (unsigned slot = 0; slot < IColourCache::kSlotCount; ++slot)
        EXPECT_NE(cache.GetCachedColour(slot), nullptr) << slot;
    EXPECT_EQ(cache.GetCachedColour(20), nullptr);
}
