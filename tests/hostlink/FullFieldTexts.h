#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Texts whose whole UTF-8 characters fill a fixed text field exactly, and what is left of each
// once the field also holds its terminating zero: the text without its last character.
struct FullFieldText
{
    const char* name;
    std::string text;
    std::string kept;
};

inline std::string Repeated(const std::string& text, size_t count)
{
    std::string all;
    for (size_t i = 0; i < count; ++i)
        all += text;
    return all;
}

inline std::vector<FullFieldText> FullFieldTexts(size_t fieldBytes)
{
    const std::string euro = "\xE2\x82\xAC";
    const std::string smile = "\xF0\x9F\x98\x80";
    std::vector<FullFieldText> texts = {
        {"Ascii", std::string(fieldBytes, 'm'), std::string(fieldBytes - 1, 'm')},
        {"ThreeByteLast", std::string(fieldBytes - 3, 'a') + euro,
         std::string(fieldBytes - 3, 'a')},
        {"FourByteLast", std::string(fieldBytes - 4, 'a') + smile,
         std::string(fieldBytes - 4, 'a')},
    };
    if (fieldBytes == 32) {
        // "Lumière ☀ Lumière ☀ Lumiè", "ab" and ten euro signs, eight smileys.
        const std::string word = "Lumi\xC3\xA8re \xE2\x98\x80 ";
        texts.push_back({"LatinAndSymbols", word + word + "Lumi\xC3\xA8", word + word + "Lumi"});
        texts.push_back({"Euros", "ab" + Repeated(euro, 10), "ab" + Repeated(euro, 9)});
        texts.push_back({"Smileys", Repeated(smile, 8), Repeated(smile, 7)});
    }
    return texts;
}

// The field as it must arrive: the kept text, then zeros to its end.
template <size_t N>
std::string ExpectedField(const std::string& kept)
{
    return kept + std::string(N - kept.size(), '\0');
}
