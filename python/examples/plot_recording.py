"""Draws each sensor's path, x, y and z over time, with the stylus presses marked:
python3 plot_recording.py RECORDING [PICTURE]"""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt

import vantrel

recording = vantrel.read(sys.argv[1])
origins = [recording.labels.index(f"S{sensor}O") for sensor in recording.sensors]
figure, panels = plt.subplots(len(origins), 1, sharex=True, figsize=(8, 2.2 * len(origins)))
for panel, sensor, point in zip(panels, recording.sensors, origins):
    for axis, name in enumerate("xyz"):
        panel.plot(recording.times, recording.points[:, point, axis], label=name)
    for event in recording.events:
        if event.kind == "press":
            panel.axvline(event.time, color="black", linestyle=":", linewidth=1)
    panel.set_ylabel(f"sensor {sensor} ({recording.unit})")
panels[0].legend(loc="upper right", ncol=3)
panels[-1].set_xlabel("time (s)")
figure.suptitle(f"{sys.argv[1]}: {recording.frames} frames at {recording.rate:g} Hz")
figure.tight_layout()
figure.savefig(sys.argv[2] if len(sys.argv) > 2 else "recording.png", dpi=80)
