#pragma once
// Long work done without the interpreter lock, and stopped by a Ctrl-C: the interpreter is
// asked for a pending signal about every tenth of a second, its exception kept to be raised
// once the work has stopped.

#include "analysis/WorkQueue.h"

#include <pybind11/pybind11.h>

#include <atomic>
#include <functional>
#include <new>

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
    // work sees the stop through StopFlag(). Call it without the interpreter lock. The thread
    // is a work queue's, so a thread the system refuses leaves the work to the calling thread
    // (which then asks for no signal), and an exception of the work is thrown here.
    void RunAsking(const std::function<void()>& work) {
        WorkQueue queue(1);
        WorkQueue::Job job;
        job.Count = 1;
        job.Work = [&work](WorkQueue::Chunk, unsigned) { work(); };
        job.KeepGoing = [this] {
            KeepGoing();
            return true; // the work itself stops, at the flag
        };
        queue.Run(job);
        // A refused allocation stops the queue's job without leaving the queue: it is the
        // work's failure, thrown here as the work threw it.
        if (queue.OutOfMemory())
            throw std::bad_alloc();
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
