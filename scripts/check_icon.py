#!/usr/bin/python3
"""The game's icon drawn by two SVG renderers, librsvg (rsvg-convert, what
GNOME and the package's PNGs use) and Qt's (QSvgRenderer, what KDE and
other Qt desktops use), compared pixel by pixel: each on black, at each
size given. A pixel differs where one of its channels is off by more than
a quarter; edges drawn with other antialiasing differ in a few, a shape one
renderer leaves out in many.

    check_icon.py ICON.svg [SIZE...]

Needs Debian's python3-pyqt5.qtsvg and librsvg2-bin; run with Debian's
interpreter, which sees PyQt5."""
import os
import subprocess
import sys
import tempfile

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
os.environ.setdefault("XDG_RUNTIME_DIR", tempfile.mkdtemp())
from PyQt5.QtCore import Qt  # noqa: E402
from PyQt5.QtGui import QGuiApplication, QImage, QPainter  # noqa: E402
from PyQt5.QtSvg import QSvgRenderer  # noqa: E402

# At most this share of the pixels may differ (edges); a lost frame or
# obstacle is a tenth of the picture or more.
MOST_DIFFERING = 0.02


def by_qt(svg, size):
    renderer = QSvgRenderer(svg)
    if not renderer.isValid():
        sys.exit(f"Qt cannot read {svg}")
    image = QImage(size, size, QImage.Format_ARGB32)
    image.fill(Qt.black)
    painter = QPainter(image)
    renderer.render(painter)
    painter.end()
    return image


def by_librsvg(svg, size, folder):
    png = os.path.join(folder, f"rsvg-{size}.png")
    subprocess.run(["rsvg-convert", "--background-color", "black", "--width", str(size),
                    "--height", str(size), "--output", png, svg], check=True)
    image = QImage(png)
    if image.isNull() or image.width() != size or image.height() != size:
        sys.exit(f"rsvg-convert drew no {size}x{size} picture of {svg}")
    return image.convertToFormat(QImage.Format_ARGB32)


def differing(a, b, size):
    count = 0
    for y in range(size):
        for x in range(size):
            p, q = a.pixel(x, y), b.pixel(x, y)
            if any(abs(((p >> s) & 255) - ((q >> s) & 255)) > 64 for s in (0, 8, 16)):
                count += 1
    return count


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    svg = sys.argv[1]
    sizes = [int(s) for s in sys.argv[2:]] or [32, 64, 256]
    with open(svg, encoding="utf-8") as f:
        if "<pattern" in f.read():
            sys.exit(f"{svg} fills with a <pattern>, which Qt's renderer does not draw")
    QGuiApplication(sys.argv[:1])
    failed = False
    with tempfile.TemporaryDirectory() as folder:
        for size in sizes:
            count = differing(by_qt(svg, size), by_librsvg(svg, size, folder), size)
            share = count / (size * size)
            verdict = "alike" if share <= MOST_DIFFERING else "NOT alike"
            print(f"{size}x{size}: {count} of {size * size} pixels differ ({share:.2%}): {verdict}")
            failed |= share > MOST_DIFFERING
    if failed:
        sys.exit(f"librsvg and Qt draw {svg} differently")
    print(f"librsvg and Qt draw {os.path.basename(svg)} alike")


main()
