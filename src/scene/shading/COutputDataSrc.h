#pragma once

#include "scene/shading/IOutputDataSrc.h"

// Pin-count tags of the output sources.
struct CHSVA
{
    static constexpr uint8_t sm_nPinCount = 4;
};

struct CFloat
{
    static constexpr uint8_t sm_nPinCount = 1;
};

// Output pins of a node; the tag fixes how many.
template <typename TTag>
class COutputDataSrc : public IOutputDataSrc
{
public:
    static constexpr uint8_t sm_nPinCount = TTag::sm_nPinCount;

    ~COutputDataSrc() override = default;

    uint8_t GetPinCount() const override { return sm_nPinCount; }

    const char* GetPinName(uint8_t pin) const override
    {
        if (pin >= 1 && pin <= sm_nPinCount && m_ppszPinNames)
            return m_ppszPinNames[pin - 1];
        return "<unnamed pin>";
    }

    void SetPinNames(const char* const* names) override { m_ppszPinNames = names; }

private:
    const char* const* m_ppszPinNames = nullptr;
};
