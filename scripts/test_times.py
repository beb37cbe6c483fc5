#!/usr/bin/env python3
"""Sums the time the tests of a build tree took, by label.

Usage: test_times.py BUILD_TREE JUNIT_REPORT

Reads the report that ctest wrote with --output-junit, and the tests' labels from
ctest --show-only=json-v1, and prints one line for each label: "tests labelled LABEL (N,
summed)", a tab, and the seconds its N tests took together, however many ran at once. A test
without a label counts as "unlabelled".
"""

import json
import subprocess
import sys
import xml.etree.ElementTree as ElementTree


def labels_of_tests(tree):
    listing = subprocess.run(["ctest", "--test-dir", tree, "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    labels = {}
    for test in json.loads(listing)["tests"]:
        names = [prop["value"] for prop in test.get("properties", [])
                 if prop["name"] == "LABELS"]
        labels[test["name"]] = names[0] if names else []
    return labels


def main(tree, report):
    labels = labels_of_tests(tree)
    sums = {}
    for case in ElementTree.parse(report).getroot().iter("testcase"):
        seconds = float(case.get("time", 0))
        for label in labels.get(case.get("name"), []) or ["unlabelled"]:
            total, count = sums.get(label, (0.0, 0))
            sums[label] = (total + seconds, count + 1)
    for label, (total, count) in sorted(sums.items()):
        print("tests labelled %s (%d, summed)\t%d" % (label, count, round(total)))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
