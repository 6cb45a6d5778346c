#!/usr/bin/env python3
"""The Ardour export check's verdicts (host-check.py beside this script), from
what the exports came to: a table of outcomes and the failure each must
bring, or none; and the loss test's chance of failing a plug-in that loses
no more than the probe, at any rate of loss."""
import collections
import importlib.machinery
import math
import os
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
# host-check.py is a script, not a module a plain import finds by its name.
loader = importlib.machinery.SourceFileLoader("host_check", os.path.join(HERE, "host-check.py"))
check = types.ModuleType(loader.name)
check.__file__ = loader.path
loader.exec_module(check)

C = collections.Counter

# (the plug-in's exports, the probe's, a part of the failure or None)
VERDICTS = [
    ("a quiet machine", C(sounding=25), C(sounding=24, silent=1), None),
    ("a loaded machine", C(sounding=15, silent=8, aborted=2), C(sounding=16, silent=7, hung=2), None),
    ("Ardour loses a few more by chance", C(sounding=21, silent=4), C(sounding=25), None),
    ("crashes in 2 of 25", C(sounding=23, **{"crashed inside": 2}), C(sounding=25), "crashed inside the plug-in"),
    ("hangs once", C(sounding=24, **{"hung inside": 1}), C(sounding=25), "hung inside the plug-in"),
    ("NaN once", C(sounding=24, **{"not finite": 1}), C(sounding=25), "NaN or infinite"),
    ("every export wrong alike", C(wrong=25), C(sounding=25), "differ from the plug-in's offline render"),
    ("every export wrong, the probe's once", C(wrong=24, silent=1), C(sounding=24, wrong=1),
     "differ from the plug-in's offline render"),
    ("one wrong export", C(sounding=24, wrong=1), C(sounding=25), "differ from the plug-in's offline render"),
    ("silent a fifth of the time with the MIDI played", C(sounding=20, wrong=5), C(sounding=25),
     "differ from the plug-in's offline render"),
    ("one wrong where Ardour garbles the probe's too", C(sounding=24, wrong=1), C(sounding=24, wrong=1), None),
    ("never sounds", C(silent=25), C(sounding=25), "none of 25 exports sounded"),
    ("the probe never sounds", C(sounding=25), C(silent=25), "none of the probe's"),
    ("a fifth more lost than the probe", C(sounding=19, silent=6), C(sounding=25), "exports lost"),
    ("a fifth more at Ardour's loaded rate", C(sounding=11, silent=14), C(sounding=20, silent=5), "exports lost"),
]


class ExportVerdict(unittest.TestCase):
    def test_table(self):
        for name, brisel, probe, failure in VERDICTS:
            with self.subTest(name):
                brisel, probe = C(brisel), C(probe)
                verdict = check.export_verdict(brisel, probe, sum(brisel.values()), sum(probe.values()))
                if failure is None:
                    self.assertIsNone(verdict)
                else:
                    self.assertIn(failure, verdict or "")

    def test_false_alarms_stay_under_one_in_a_hundred(self):
        n = 25
        fails = {(a, b) for a in range(n + 1) for b in range(n + 1) if check.loss_test(a, n, b, n)[0]}
        for rate in (0.01, 0.03, 0.1, 0.25, 0.5, 0.8):
            with self.subTest(rate=rate):
                p = [math.comb(n, k) * rate ** k * (1 - rate) ** (n - k) for k in range(n + 1)]
                self.assertLessEqual(sum(p[a] * p[b] for a, b in fails), 0.01)

    def test_the_margin_does_not_grow_with_the_plugins_own_losses(self):
        # The old margin let a plug-in lose 13 where the probe lost 5; it
        # fails 14 here, and 6 where the probe lost none.
        self.assertTrue(check.loss_test(6, 25, 0, 25)[0])
        self.assertFalse(check.loss_test(5, 25, 0, 25)[0])
        self.assertTrue(check.loss_test(14, 25, 5, 25)[0])
        self.assertFalse(check.loss_test(3, 25, 5, 25)[0])


if __name__ == "__main__":
    unittest.main()
