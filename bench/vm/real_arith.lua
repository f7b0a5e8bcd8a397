local x = 0.0
for i = 1, 50000000 do x = x + i * 0.5 - i / 3 end
