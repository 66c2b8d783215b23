#pragma once

namespace nxf {

// A proactor back end (the client sets none).
class CProactorImpl {
public:
    virtual ~CProactorImpl() = default;
    virtual int run() = 0;
    virtual int wake() = 0;
};

// Process-wide holder of the proactor back end; forwards to it when one is set.
class CProactor {
public:
    static CProactor* instance();

    CProactor() = default;
    CProactor(const CProactor&) = delete;
    CProactor& operator=(const CProactor&) = delete;
    // Deletes the back end.
    ~CProactor();

    // Takes ownership; a back end set before is deleted.
    void setImpl(CProactorImpl* impl);
    // Both answer 0 while no back end is set.
    int run();
    int wake();

private:
    CProactorImpl* _impl = nullptr;
};

} // namespace nxf
