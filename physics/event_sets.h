#pragma once

#include "core/component.h"
#include "core/entity.h"
#include "core/event_system.h"
#include "core/handlet.h"
#include "core/record_event.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace Trel {

// The event names of the three sets.
struct EventNames {
    std::string started;
    std::string persisting;
    std::string ended;
};

// A component's records of what touches it, sorted into what started, what
// goes on and what ended since the last sorting. A record moves from set to
// set and carries its script object along; `Record::Facts` is what decides
// that two records are the same contact.
template <class Record> class EventSets {
  public:
    using Facts = typename Record::Facts;

    std::vector<Record> started;
    std::vector<Record> persisting;
    std::vector<Record> ended;

    // Sorts the records found since the last call against the sets, and
    // empties `found`. Its records must be distinct: recorders add none twice.
    // Facts are ordered by `<` so that each record finds its match by a
    // binary search.
    void Advance(std::vector<Record>& found) {
        ended.clear();
        order_.resize(found.size());
        for (uint32_t k = 0; k < order_.size(); ++k)
            order_[k] = k;
        const auto facts = [&found](uint32_t k) -> const Facts& { return found[k]; };
        std::sort(order_.begin(), order_.end(),
                  [&](uint32_t a, uint32_t b) { return facts(a) < facts(b); });
        taken_.assign(found.size(), 0);
        // Whether `found` held a record of the same contact; that one is used
        // up.
        const auto takeFound = [&](const Record& record) {
            const Facts& wanted = record;
            const auto at =
                std::lower_bound(order_.begin(), order_.end(), wanted,
                                 [&](uint32_t k, const Facts& value) { return facts(k) < value; });
            if (at == order_.end() || !(facts(*at) == wanted) || taken_[*at])
                return false;
            taken_[*at] = 1;
            return true;
        };
        std::vector<Record> going;
        for (Record& record : persisting) {
            if (takeFound(record))
                going.push_back(std::move(record));
            else
                ended.push_back(std::move(record));
        }
        for (Record& record : started) {
            if (takeFound(record))
                going.push_back(std::move(record));
            else
                ended.push_back(std::move(record));
        }
        persisting = std::move(going);
        started.clear();
        for (size_t k = 0; k < found.size(); ++k) {
            if (!taken_[k])
                started.push_back(std::move(found[k]));
        }
        found.clear();
    }

    void Clear() {
        started.clear();
        persisting.clear();
        ended.clear();
    }

  private:
    // Advance's working lists: the found records in the order of their
    // facts, and which of them a record of the sets took.
    std::vector<uint32_t> order_;
    std::vector<uint8_t> taken_;
};

// Sends the events of the sets of component `handle` (a T whose sets are
// `sets`; the handle is taken by value, since the component's own copy may
// change under a listener) through its entity's table: every started record, then every
// persisting one, then every ended one, each as its record's script object.
// A listener may remove the component, destroy the entity or refill the
// component's pool slot: the component is found again through its handle
// before every event, and its remaining events are dropped once it is gone.
template <class T, class Record>
void DispatchEventSets(Handlet<Component> handle, EventSets<Record> T::*sets,
                       const EventNames& names) {
    using Facts = typename Record::Facts;
    struct Part {
        std::vector<Record> EventSets<Record>::*records;
        const std::string* name;
        size_t count;
    };
    const auto* start = static_cast<const T*>(handle.Get());
    if (!start)
        return;
    const EventSets<Record>& first = start->*sets;
    // The counts of this moment: the sets keep still while the component
    // lives, since only its own update sorts them.
    const Part parts[] = {
        {&EventSets<Record>::started, &names.started, first.started.size()},
        {&EventSets<Record>::persisting, &names.persisting, first.persisting.size()},
        {&EventSets<Record>::ended, &names.ended, first.ended.size()},
    };
    for (const Part& part : parts) {
        for (size_t k = 0; k < part.count; ++k) {
            auto* component = static_cast<T*>(handle.Get());
            Entity* entity = component ? component->owner.Get() : nullptr;
            if (!entity || !entity->alive || !entity->events)
                return;
            // The table outlives the dispatch even when a listener destroys
            // the entity: the entity keeps it, emptied, until its space
            // reclaims it between frames.
            EventSystem& events = *entity->events;
            Record& record = ((component->*sets).*part.records)[k];
            // What the listeners read: a copy, since the record may go with
            // the component while they run.
            const Facts facts = record;
            DispatchRecordEvent(events, *part.name, record, Record::scriptTemplate, &facts);
        }
    }
}

} // namespace Trel
