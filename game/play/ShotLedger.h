// ShotLedger: the bookkeeping of shotgun shots still in the air. Each shot
// gets an id; its pellets carry that id, so a pellet of an older shot that
// ends after a newer shot was fired closes its own shot and never miscounts
// the newer one. A shot stays open while any of its pellets flies and is
// forgotten when its last pellet is resolved. Plain data, owned by the play
// layer. Main thread only.
#pragma once

#include <vector>

class ShotLedger {
public:
    // Id 0 belongs to no shot.
    static constexpr int kNoShot = 0;

    // A new shot with no pellets and no kills; returns its id (never 0).
    int Open();
    // One more pellet of the shot in flight.
    void AddPellet(int shotId);
    // A kill made by one of the shot's pellets.
    void AddKill(int shotId);
    // One of the shot's pellets has ended. When that was the last one in
    // flight (or none was counted), the shot closes: true, with its kills.
    // An unknown or closed shot gives false.
    bool ResolvePellet(int shotId, int* kills);
    // Open shots, and the pellets or kills of one (0 when unknown).
    int GetOpenCount() const { return static_cast<int>(m_shots.size()); }
    int GetPelletsInFlight(int shotId) const;
    int GetKills(int shotId) const;
    // Forgets every shot (a new game).
    void Clear() { m_shots.clear(); }

private:
    struct Shot {
        int id;
        int pellets;
        int kills;
    };
    Shot* Find(int shotId);
    const Shot* Find(int shotId) const;

    std::vector<Shot> m_shots;
    int m_lastId = kNoShot;
};
