#pragma once
// Long work done without the interpreter lock, and stopped by a Ctrl-C: the interpreter is
// asked for a pending signal about every tenth of a second, its exception kept to be raised
// once the work has stopped.

#include <pybind11/pybind11.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>

namespace zorv::python {

class Interruption {
public:
    // True while no signal is pending; call it from the thread that holds no lock.
    bool KeepGoing() {
        pybind11::gil_scoped_acquire locked;
        if (PyErr_CheckSignals() != 0)
            Stop = true;
        return !Stop;
    }
    std::function<bool()> Asker() {
        return [this] { return KeepGoing(); };
    }
    // Runs work on a thread of its own, the calling thread asking for signals meanwhile;
    // work sees the stop through StopFlag(). Call it without the interpreter lock.
    void RunAsking(const std::function<void()>& work) {
        auto done = std::async(std::launch::async, work);
        while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
            KeepGoing();
        done.get();
    }
    const std::atomic<bool>* StopFlag() const { return &Stop; }

    // With the interpreter lock: raises the pending signal's exception (KeyboardInterrupt).
    void RaiseIfStopped() const {
        if (Stop)
            throw pybind11::error_already_set();
    }

private:
    std::atomic<bool> Stop = false;
};

} // namespace zorv::python
