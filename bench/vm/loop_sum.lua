local s = 0
for i = 1, 130000000 do s = s + i end
