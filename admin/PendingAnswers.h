#pragma once

// Counts the answers of one kind that a sheet asked for on another queue and that have not come back
// to the main thread yet, whether the sheet still takes them or has ended (a search answer, a test
// result). The answer carries a token; the count drops when its last copy goes, also when no answer
// ever comes. Lets tests wait for an answer that a sheet drops. Any thread.

#include <atomic>
#include <memory>

class PendingAnswers {
public:
    using Token = std::shared_ptr<void>;

    Token begin()
    {
        m_count->fetch_add(1);
        return Token(nullptr, [count = m_count](void*) { count->fetch_sub(1); });
    }
    int count() const { return m_count->load(); }

private:
    std::shared_ptr<std::atomic<int>> m_count = std::make_shared<std::atomic<int>>(0);
};
