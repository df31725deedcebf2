#pragma once

#include <string>

// Base of the saved parameter records of the shader graph. Each record is one tagged-text node
// under its record name, its keys read in the order written.
class CNodeDataBase
{
public:
    virtual ~CNodeDataBase() = default;

    // Appends the record to text.
    virtual bool SaveProjectToStream(std::string& text) = 0;
    // Reads the record from the cursor, as written by a project or preset of the given version;
    // relative file names resolve against projectFolder. False at the first mandatory key that
    // is missing or a value that is refused.
    virtual bool LoadProjectFromStream(const char** cursor, int version,
                                       const std::string& projectFolder) = 0;
};
