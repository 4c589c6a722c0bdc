"""The art kit: the helpers that the picture and font generators share (see README.md).

A generator puts the folder above this package on sys.path and imports its modules by job:

    sys.path.insert(0, str(Path(__file__).resolve().parents[N] / "tools"))
    from artkit.noise import fbm
"""
