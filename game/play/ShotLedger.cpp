/*
 * Keeps the open shots in a vector searched by id from the front. Open appends an entry, AddPellet
 * and AddKill raise the counts of the entry they find, and ResolvePellet lowers its pellet count,
 * erasing the entry at the last pellet. Every call that changes a shot ignores unknown ids, and
 * the getters read them as 0.
 */
#include "play/ShotLedger.h"

#include <algorithm>

int ShotLedger::Open() {
    // Ids wrap past the largest int back to 1, never to 0.
    m_lastId = m_lastId == 2147483647 ? 1 : m_lastId + 1;
    m_shots.push_back(Shot{m_lastId, 0, 0});
    return m_lastId;
}

ShotLedger::Shot* ShotLedger::Find(int shotId) {
    for (Shot& shot : m_shots) {
        if (shot.id == shotId) return &shot;
    }
    return nullptr;
}

const ShotLedger::Shot* ShotLedger::Find(int shotId) const { return const_cast<ShotLedger*>(this)->Find(shotId); }

void ShotLedger::AddPellet(int shotId) {
    if (Shot* shot = Find(shotId)) ++shot->pellets;
}

void ShotLedger::AddKill(int shotId) {
    if (Shot* shot = Find(shotId)) ++shot->kills;
}

bool ShotLedger::ResolvePellet(int shotId, int* kills) {
    Shot* shot = Find(shotId);
    if (shot == nullptr) return false;
    // `before` is the count ahead of this pellet. With 3 it falls to 2 and the shot stays open;
    // with 1, or with 0 when no pellet was counted, the shot closes.
    const int before = shot->pellets--;
    if (before > 1) return false;
    if (kills != nullptr) *kills = shot->kills;
    // Find returned a match above, so find_if finds the same entry and erase never gets end().
    m_shots.erase(std::find_if(m_shots.begin(), m_shots.end(), [shotId](const Shot& s) { return s.id == shotId; }));
    return true;
}

int ShotLedger::GetPelletsInFlight(int shotId) const {
    const Shot* shot = Find(shotId);
    return shot != nullptr ? shot->pellets : 0;
}

int ShotLedger::GetKills(int shotId) const {
    const Shot* shot = Find(shotId);
    return shot != nullptr ? shot->kills : 0;
}
