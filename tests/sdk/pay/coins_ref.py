#!/usr/bin/env python3
"""Reference coins of the pay centre, from Python's decimal.

For each discount given on the command line (as the page writes it, "%f") and every
amount from 0.01 to 1000.00, writes one line: the amount to pay (the amount times the
discount, rounded down to cents, without trailing zeros) and its coins (the ceiling of ten
times that amount), separated by a blank.
"""

import decimal
import sys


def plain(number):
    text = format(number, "f")
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    return text


def main():
    cents = decimal.Decimal("0.01")
    out = []
    for factor in sys.argv[1:]:
        discount = decimal.Decimal(factor)
        for hundredths in range(1, 100001):
            amount = decimal.Decimal(hundredths) / 100
            pay = (amount * discount).quantize(cents, rounding=decimal.ROUND_FLOOR)
            coins = (pay * 10).to_integral_value(rounding=decimal.ROUND_CEILING)
            out.append("%s %d" % (plain(pay), coins))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
