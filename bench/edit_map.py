with open("MAP.PUD", "r+b") as f:
    f.seek(106)
    f.write(b"\x02")
