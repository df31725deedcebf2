#pragma once

#include "kit/CDynamicListBoxItem.h"

#include <string>

class CLightNodeBase;

// One row of the project assets list: what the asset is, its path, and a cross that clears it.
class CProjectAssetListBoxItem : public CDynamicListBoxItem
{
public:
    // Row kinds, which are also the rows' double-click messages; a click adds sm_nClickFlag.
    static constexpr int sm_n3DModel = 256;
    static constexpr int sm_nBackplate = 257;
    static constexpr int sm_nImage = 258;
    static constexpr int sm_nClickFlag = 4096;

    CProjectAssetListBoxItem(std::string name, std::string path, int kind, int clickFlag);

    void UpdatePath(std::string path);
    // The narrowest row of that height whose name column shows the whole name.
    static int RowWidthShowing(const std::string& name, int height);
    // The cross box of a row of that size, in row coordinates.
    static QRect CrossBox(int width, int height);

    void RenderItem(QPainter& painter, const QRect& rect) const override;
    void RenderItemSelected(QPainter& painter, const QRect& rect) const override;

    std::string m_strName;
    std::string m_strPath;
    unsigned m_nSlot = 0;
    // The node that uses the image, and its id when the row was made; null for other rows.
    const CLightNodeBase* m_pNode = nullptr;
    int m_nNodeId = -1;
};
