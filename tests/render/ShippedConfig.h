#pragma once

#include <OpenColorIO/OpenColorIO.h>

#include <gtest/gtest.h>

// Makes the shipped colour configuration OpenColorIO's current one for a test.
class ShippedConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OCIO_NAMESPACE::SetCurrentConfig(
            OCIO_NAMESPACE::Config::CreateFromFile(LUMERIN_OCIO_CONFIG));
    }
};
