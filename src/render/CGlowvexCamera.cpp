/*
 * Stores a camera's id and name, refusing a null name unchanged.
 */
#include "render/CGlowvexCamera.h"

bool CGlowvexCamera::Initialise(unsigned id, const char* name)
{
    if (!name)
        return false;
    m_nId = id;
    m_strName = name;
    return true;
}
