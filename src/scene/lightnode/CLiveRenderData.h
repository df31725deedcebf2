#pragma once

// A 2:1 canvas render target: its size in pixels and the window of the map it shows.
class CLiveRenderData
{
public:
    // A target of 2 x height by height pixels showing the whole map.
    explicit CLiveRenderData(unsigned height);
    virtual ~CLiveRenderData() = default;

    // Sets the size to 2 x height by height and the zoom window: its left edge and top edge
    // as fractions of the map's width and height, and its size as a fraction of the map.
    virtual void Initialise(unsigned height, float horizontalOffset, float verticalOffset,
                            float scale);

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    float GetHorizontalOffset() const { return m_fHorizontalOffset; }
    float GetVerticalOffset() const { return m_fVerticalOffset; }
    float GetScale() const { return m_fScale; }

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    float m_fHorizontalOffset = 0.0f;
    float m_fVerticalOffset = 0.0f;
    float m_fScale = 1.0f;
};
