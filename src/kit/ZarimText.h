#pragma once

#include <QString>

#include <string>

// Text passes between the kit and the rest of the program as 8-bit strings. Widget text is
// Latin-1; file paths and names use the local 8-bit file-name encoding, so names outside
// Latin-1 survive the round trip.
QString ZarimText(const char* text);
std::string ZarimString(const QString& text);

QString ZarimPath(const std::string& path);
std::string ZarimPathString(const QString& path);

// The text with the characters that rich text treats as markup written as entities, for text
// from files, hosts or users that goes into a rich-text label or message. Works on the bytes,
// whatever their encoding.
std::string ZarimEscaped(const std::string& text);
