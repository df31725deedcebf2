#pragma once

#include "scene/project/CPreset.h"

#include <memory>

class CLightNodeBase;
class ILightNodeImporter;

// A light-node preset: the node read from the file is kept for thumbnails. A node whose image
// shaders lack pictures has a copy that shows the stand-in picture in them for its thumbnail.
class CSuperLightNodePreset : public CPreset
{
public:
    explicit CSuperLightNodePreset(ILightNodeImporter& importer);
    ~CSuperLightNodePreset() override;

    // Parses the file, then has the importer read its record; true when both succeed.
    bool LoadFromFile(const char* path) override;
    bool RequestNew8BitThumbnail(IRenderManager& manager, IRenderRequester& requester,
                                 unsigned width, unsigned height) override;
    void Initialise() override;

    // The node read from the file (owned), or null.
    CLightNodeBase* GetNode() const { return m_pNode.get(); }
    // Has the importer read the record text; the node and its name replace any before.
    bool ImportNode();

private:
    // A new node read from the record text; null when the importer refuses it.
    std::unique_ptr<CLightNodeBase> ImportRecord() const;

    ILightNodeImporter* m_pImporter;
    std::unique_ptr<CLightNodeBase> m_pNode;
    // The copy the thumbnail shows when the node has image shaders without pictures; else null.
    std::unique_ptr<CLightNodeBase> m_pThumbnailNode;
};
