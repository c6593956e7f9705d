#!/usr/bin/env python3
"""The brute-force peer of bench_similarity: python3-levenshtein's C distance against every source
name, for a sample of the query names, with the same rule (similar when the longer name has L code
points and 100 * distance <= (100 - threshold) * L). Checks that the engine's answers for the sample
are the same, and prints the time of the sample and its extrapolation to every query:
"peer sample <seconds> <queries>" and "peer extrapolated <seconds> <queries>".
"""
import sys
import time

from Levenshtein import distance


def main():
    path = sys.argv[1]
    sample = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    with open(path, encoding="utf-8", newline="\n") as data:
        threshold = int(data.readline())
        source_count = int(data.readline())
        query_count = int(data.readline())
        source = [data.readline().rstrip("\n") for _ in range(source_count)]
        queries = [data.readline().rstrip("\n").split("\t") for _ in range(query_count)]
    step = max(1, query_count // sample)
    chosen = queries[::step][:sample]
    allowed = 100 - threshold
    answers = []
    start = time.perf_counter()
    for key, _, _ in chosen:
        best_row, best_distance, best_length, similar = -1, 0, 1, 0
        for row, name in enumerate(source):
            length = max(len(key), len(name))
            d = distance(key, name)
            if length and 100 * d <= allowed * length:
                similar += 1
                if best_row < 0 or d * best_length < best_distance * length:
                    best_row, best_distance, best_length = row, d, length
        answers.append((best_row, similar))
    elapsed = time.perf_counter() - start
    wrong = [(key, (int(row), int(count)), answer)
             for (key, row, count), answer in zip(chosen, answers)
             if (int(row), int(count)) != answer]
    for key, engine, peer in wrong:
        print("differs: %s engine %s peer %s" % (key, engine, peer), file=sys.stderr)
    print("peer sample %.4f %d" % (elapsed, len(chosen)))
    print("peer extrapolated %.4f %d" % (elapsed / len(chosen) * query_count, query_count))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
