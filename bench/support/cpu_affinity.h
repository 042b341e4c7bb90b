#pragma once
// CPUs for a benchmark's threads, taken from the set the process may run on: a run pinned from
// outside (taskset -c 4,5) keeps to the CPUs it was given, and the threads spread over them.
#include <pthread.h>
#include <sched.h>

#include <vector>

namespace bench_support {

// The CPUs the process was allowed when first asked, lowest first; asked before any thread of
// it pins itself, so that the pinning does not narrow the set.
inline const std::vector<int>& AllowedCpus() {
    static const std::vector<int> cpus = [] {
        std::vector<int> out;
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0) {
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
                if (CPU_ISSET(cpu, &set)) out.push_back(cpu);
            }
        }
        return out;
    }();
    return cpus;
}

// Pins the calling thread to the n-th allowed CPU, counting round again when there are fewer.
inline void PinToAllowedCpu(int n) {
    const std::vector<int>& cpus = AllowedCpus();
    if (cpus.empty() || n < 0) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpus[static_cast<std::size_t>(n) % cpus.size()], &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

}  // namespace bench_support
