#pragma once

#include <string>

class CUserFile;

// The picture formats the program reads, named as the image library names their readers.
// The format is told by the file's first bytes; its extension only decides between formats
// whose bytes do not tell (Targa has no signature). Files of formats the program does not
// read are refused by the name of their format, and anything else as no picture at all.
// True with the reader's name in format; false with the reason (without the path).
bool NamePictureFormat(const CUserFile& file, std::string& format, std::string& reason);

// The same from the first bytes of a file (as many as there are, up to kPictureSignatureBytes)
// and its path.
bool NamePictureFormat(const unsigned char* bytes, unsigned long long count,
                       unsigned long long fileBytes, const std::string& path,
                       std::string& format, std::string& reason);

constexpr unsigned kPictureSignatureBytes = 512;

// The list of formats read, for messages and file filters' help.
const char* ReadPictureFormats();
