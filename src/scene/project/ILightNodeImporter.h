#pragma once

#include <string>

class CLightNodeBase;

// Turns one node record into a new node that is not added to any project.
class ILightNodeImporter
{
public:
    virtual ~ILightNodeImporter() = default;

    // Reads the record at the cursor with the given record version (the importer's own version
    // when null); node receives the new node, owned by the caller, or null on failure.
    virtual bool ImportNewNodeFromStream(const char** cursor, CLightNodeBase** node,
                                         const std::string& folder, unsigned* version) = 0;
};
