#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "fake_progress_window.h"

namespace testing_support {

/// Installs itself as the program's progress-window factory for its
/// lifetime and makes fake windows, keeping the record of each so a test can
/// read it and press the button of a window that still lives.
class CFakeProgressWindowFactory {
public:
    CFakeProgressWindowFactory();
    ~CFakeProgressWindowFactory();
    CFakeProgressWindowFactory(const CFakeProgressWindowFactory&) = delete;
    CFakeProgressWindowFactory& operator=(const CFakeProgressWindowFactory&) = delete;

    /// Whether the windows made from now on can be created.
    void setCreateSucceeds(bool succeeds) { m_createSucceeds = succeeds; }

    /// How many windows were made.
    std::size_t count() const { return m_made.size(); }
    /// The record of the window made as number index (from 0).
    const FakeProgressRecord& record(std::size_t index) const { return *m_made.at(index).record; }
    /// The window made as number index while it lives; null once deleted.
    CFakeProgressWindow* window(std::size_t index) const;
    /// The window made last while it lives; null when none was made or it was
    /// deleted.
    CFakeProgressWindow* latest() const;

private:
    struct Made {
        std::shared_ptr<FakeProgressRecord> record;
        CFakeProgressWindow* window;
    };
    std::vector<Made> m_made;
    bool m_createSucceeds = true;
};

} // namespace testing_support
