#pragma once

class QPainter;
class QRect;

// A view's picture that the system gave no memory for: logged when the refusal begins, and told
// in the view by a notice until a picture is shown again.
class CNoPictureMemory
{
public:
    // The notice the view shows.
    static const char* const sm_szNotice;

    // The picture work of the view named by view met a failed allocation.
    void Refused(const char* view);
    // A picture was shown: the notice goes.
    void Shown() { m_bRefused = false; }
    bool IsRefused() const { return m_bRefused; }
    // The notice in the middle of area, whatever the painter's clip, while refused.
    void Paint(QPainter& painter, const QRect& area) const;

private:
    bool m_bRefused = false;
};
