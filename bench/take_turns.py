"""Times commands that take turns, round after round, rather than one after
the other: on a shared virtual machine the speed drifts over tens of
seconds, and commands timed in turn each see a different part of the drift.
Used by bench/compare-hugo and bench/rewrite-speed."""
import statistics
import subprocess
import time


def take_turns(commands, rounds, warm=2, prepare=None):
    """The median seconds of each command (a name -> argument list), over
    `rounds` rounds after `warm` rounds that warm the caches. `prepare(name)`,
    when given, runs before each run of a command, outside the timing."""
    times = {name: [] for name in commands}
    for round in range(warm + rounds):
        for name, command in commands.items():
            if prepare is not None:
                prepare(name)
            start = time.perf_counter()
            subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           check=True)
            if round >= warm:
                times[name].append(time.perf_counter() - start)
    return {name: statistics.median(seconds) for name, seconds in times.items()}
