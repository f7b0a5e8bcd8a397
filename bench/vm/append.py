# Inside a function the string has one reference, so CPython appends in place.
def main():
    s = ""
    for _ in range(10000000):
        s += "x"
    return len(s)


main()
