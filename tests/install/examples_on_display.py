#!/usr/bin/python3
"""Checks that a scene example shows a moving scene while its game loop runs.

    examples_on_display.py png FILE WIDTH HEIGHT
        FILE, a frame the example saved inside its loop on the in-memory screen (its window's
        context held), shows the scene in the window's WIDTH x HEIGHT at the screen's corner.
    examples_on_display.py display WIDTH HEIGHT PROGRAM [ARGS...]
        Runs PROGRAM (in the current folder) on a private X server, where it shows its window
        through the SDL display driver, reads the X screen back while the loop runs, and
        passes when the window shows the scene with its chip at two places. A message box the
        program shows (a second window of its own) is answered with Enter a little later, so
        that the game runs on under it for a while. Skips (exit 0, with a line) when Xvfb,
        xdotool or Pillow's X support are missing.

The scene: a chip (red 200, 30, 40) moving right over felt (green 20, 110, 50). Uses only
Pillow (python3-pil) and the X tools; nothing runs through a shell.
"""
import os
import shutil
import subprocess
import sys
import time

FELT = (20, 110, 50)
CHIP = (200, 30, 40)


def scene_of(image, width, height):
    """The window's part of an RGB image: (felt pixels, chip pixels' columns)."""
    region = image.convert("RGB").crop((0, 0, width, height))
    felt = 0
    chip_columns = []
    for index, pixel in enumerate(region.getdata()):
        if pixel == FELT:
            felt += 1
        elif pixel == CHIP:
            chip_columns.append(index % width)
    return felt, chip_columns


def check_png(path, width, height):
    from PIL import Image

    felt, chip = scene_of(Image.open(path), width, height)
    if not felt or not chip:
        sys.exit(f"{path}: no scene in the window (felt pixels {felt}, chip pixels {len(chip)}):"
                 " the drawing of the held context is not on the screen")
    print(f"{path}: the scene, {felt} felt and {len(chip)} chip pixels")


def windows_of(pid, environment):
    """How many visible X windows the process has."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                           env=environment, capture_output=True, text=True, timeout=10)
    return len(found.stdout.split())


def start_xvfb():
    # -noreset: an X server resets when its last client leaves, and drops a client that connects
    # meanwhile. The screen grabs come and go while the program is still starting, and its
    # connect would then fail now and then.
    read, write = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
         "-noreset"],
        pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    deadline = time.monotonic() + 10
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    if not number.strip():
        server.kill()
        sys.exit("Xvfb did not report a display within 10 s")
    return server, ":" + number.decode().strip()


def check_display(width, height, command):
    missing = [tool for tool in ("Xvfb", "xdotool") if not shutil.which(tool)]
    try:
        from PIL import ImageGrab, features
        if not features.check("xcb"):
            missing.append("Pillow's X support")
    except ImportError:
        missing.append("Pillow")
    if missing:
        print(f"skipped: {', '.join(missing)} missing: the example is not run on a display")
        return
    server, display = start_xvfb()
    # The driver by name, so that a display that cannot start says so in the program's output
    # instead of falling back to the in-memory screen without a word.
    environment = dict(os.environ, DISPLAY=display, CORVANE_DISPLAY="sdl")
    environment.pop("WAYLAND_DISPLAY", None)
    # The display's own libraries keep allocations until exit, which LeakSanitizer cannot
    # attribute; leaks of our code are checked by the runs on the in-memory screen.
    environment["ASAN_OPTIONS"] = environment.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    program = subprocess.Popen(command, env=environment, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT)
    try:
        places = set()
        deadline = time.monotonic() + 20
        while len(places) < 2 and program.poll() is None and time.monotonic() < deadline:
            felt, chip = scene_of(ImageGrab.grab(xdisplay=display), width, height)
            if felt and chip:
                places.add(min(chip))
            time.sleep(0.1)
        shown = len(places) >= 2
        # A message box waits for the player: Enter over the centred box, once it is there.
        while program.poll() is None and time.monotonic() < deadline:
            if windows_of(program.pid, environment) >= 2:
                time.sleep(0.3)
                subprocess.run(["xdotool", "mousemove", "512", "384", "key", "Return"],
                               env=environment, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=10)
            time.sleep(0.2)
        if program.poll() is None:
            program.kill()
        output = program.communicate()[0].decode(errors="replace")
        if not shown:
            sys.exit(f"{command[0]}: no moving scene on the display while the loop ran (the chip"
                     f" seen at {sorted(places)})\n{output}")
        if program.returncode != 0:
            sys.exit(f"{command[0]} failed ({program.returncode}) on the display:\n{output}")
        print(f"{command[0]}: a moving scene on the display, the chip seen at {sorted(places)}")
    finally:
        if program.poll() is None:
            program.kill()
        server.terminate()
        server.wait()


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "png":
        check_png(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif len(sys.argv) >= 5 and sys.argv[1] == "display":
        check_display(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
