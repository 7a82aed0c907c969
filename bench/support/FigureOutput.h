#pragma once

// Keeps a benchmark's figures apart from the diagnostic lines the code under test writes
// to standard output: from construction on standard output goes to /dev/null; figures()
// brings it back (once everything measured has ended) for the "name: value" lines.

#include <cstdio>
#include <unistd.h>

namespace bench {

class FigureOutput {
public:
    FigureOutput()
        : m_figures(dup(STDOUT_FILENO))
    {
        m_quiet = m_figures >= 0 && std::freopen("/dev/null", "w", stdout) != nullptr;
    }
    ~FigureOutput() { figures(); }
    FigureOutput(const FigureOutput&) = delete;
    FigureOutput& operator=(const FigureOutput&) = delete;

    // False when standard output could not be set aside.
    bool ok() const { return m_quiet; }
    void figures()
    {
        if (m_figures < 0)
            return;
        std::fflush(stdout);
        dup2(m_figures, STDOUT_FILENO);
        close(m_figures);
        m_figures = -1;
    }

private:
    int m_figures = -1;
    bool m_quiet = false;
};

} // namespace bench
