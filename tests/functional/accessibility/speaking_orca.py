#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Orca, the screen reader, as the tests run it: /usr/bin/orca with its
debug log, where it writes each utterance ("SPEECH OUTPUT: '...'"), written
a line at a time, so that a test can wait for what Orca says while it runs
(Orca buffers the file, and a test ends it without a goodbye).

  speaking_orca.py LOG
"""
import builtins
import runpy
import sys

LOG = sys.argv[1]
_open = builtins.open


def _open_log_by_lines(file, mode="r", *args, **kwargs):
    if file == LOG and not args and "buffering" not in kwargs:
        return _open(file, mode, 1, **kwargs)
    return _open(file, mode, *args, **kwargs)


builtins.open = _open_log_by_lines
sys.argv = ["/usr/bin/orca", "--debug-file=" + LOG]
runpy.run_path("/usr/bin/orca", run_name="__main__")
