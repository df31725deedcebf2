#pragma once

#include "SoakAction.h"

#include <string>

class CSoakHost;

// The host's half of the session: requests through the real library with good and random
// arguments. A request that gets no answer in time, or whose link has broken, fails the session;
// any other result is the studio's to give.
class CSoakHostRequests
{
public:
    CSoakHostRequests(CSoakHost& host, const std::string& image);

    SSoakAction Next(SoakRandom& random);
    // One request as an action: its text is the hostsim command.
    SSoakAction Request(const std::string& command);

    int Sent() const { return m_nSent; }

private:
    std::string Settings(SoakRandom& random) const;
    std::string Coordinate(SoakRandom& random) const;

    CSoakHost& m_rHost;
    std::string m_strImage;
    int m_nSent = 0;
};
