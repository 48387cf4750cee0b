# Preparation script: the decoder shows the plain source while the manager measures the video and
# the "play" command writes the smoothing script.
ffdShow_source()
