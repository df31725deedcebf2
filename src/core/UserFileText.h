#pragma once

#include <string>

class CUserFile;

// The whole of an open user file as text, read through its descriptor (as many bytes as it
// held when opened); false, with error naming the path, when a read fails or comes up short.
bool ReadUserFileText(const CUserFile& file, std::string& text, std::string& error);
